// SPDX-License-Identifier: Apache-2.0
#pragma once

// The cardholder verification method list (8E) and results (9F34) in words,
// as EMV Book 3, Annex C3 codes them: a CVM byte (the method in bits 6-1,
// bit 7 "apply the next rule if this one is unsuccessful") and a condition
// byte.

#include <string>
#include <vector>

#include "payment/emv/EmvBitLine.h"

namespace keymint {

// "Enciphered PIN verified online": the method of a CVM byte (bits 6-1).
std::string CvmMethodText(unsigned char cvm);
// "If terminal supports the CVM": a condition code.
std::string CvmConditionText(unsigned char condition);

// Amount X, amount Y (4 bytes each, binary) and each 2-byte rule. A list of
// fewer than 8 bytes, or with an odd byte after them, is WrongLength.
EmvExplain ExplainCvmList(const std::string& value, std::vector<EmvBitLine>& lines,
                          std::string& problem);

// The three bytes of CVM results (the caller has checked the length).
void ExplainCvmResults(const std::string& value, std::vector<EmvBitLine>& lines);

}  // namespace keymint
