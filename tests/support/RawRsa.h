// SPDX-License-Identifier: Apache-2.0
#pragma once

// Wine's CNG has no RSA without padding, which Windows and libcrypto have:
// under Wine no certificate chain can be checked, and the tests that check
// one say so and are skipped.

#include <stdexcept>
#include <string>

#include "payment/Rsa.h"

namespace keymint::testing {

inline bool RsaWithoutPadding() {
    std::string out;
    try {
        RsaPublic(std::string(128, '\xFF'), "\x03", "\x02", out);
    } catch (const std::runtime_error& e) {
        if (std::string(e.what()).find("without padding") != std::string::npos) return false;
        throw;
    }
    return true;
}

inline constexpr char kNoRsa[] = "this system's CNG has no RSA without padding";

}  // namespace keymint::testing
