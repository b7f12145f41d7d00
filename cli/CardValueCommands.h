// SPDX-License-Identifier: Apache-2.0
#pragma once

// "card cvv", "card pvv" and "card cvc3": a card's verification values
// (payment/Cvv, PinVerification, Cvc3), with their steps and a check
// against the card's.

#include <string>
#include <vector>

#include "cli/CliStreams.h"

namespace keymint {

int RunCardCvv(const std::vector<std::string>& args, CliStreams& io);
int RunCardPvv(const std::vector<std::string>& args, CliStreams& io);
int RunCardCvc3(const std::vector<std::string>& args, CliStreams& io);

}  // namespace keymint
