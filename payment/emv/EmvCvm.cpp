// SPDX-License-Identifier: Apache-2.0
#include "payment/emv/EmvCvm.h"

namespace keymint {
namespace {

// Puts the card's list of cardholder verification rules, and the result of applying one, into
// lines of text. Both explaining functions split their bytes into a method and a condition and
// share CvmMethodText and CvmConditionText for the words, so a code reads the same in either
// element. The two range tests, IsRfuMethod and IsRfuCondition, serve the wording and the rfu flag
// alike, which keeps them in agreement. Lines are appended, so the caller supplies an empty
// vector.
constexpr std::size_t kAmountsLength = 8;

// Reads four bytes, most significant first: 00 00 13 88 gives 5000. The caller must make sure that
// at + 4 is within the value.
std::uint32_t Amount(const std::string& value, std::size_t at) {
    std::uint32_t amount = 0;
    for (std::size_t i = 0; i < 4; ++i)
        amount = (amount << 8) | static_cast<unsigned char>(value[at + i]);
    return amount;
}

// Expects the method with bits 8 and 7 already masked off; a raw CVM byte such as 46 would fall
// outside the range although its method, 06, is RFU.
bool IsRfuMethod(unsigned char method) { return method >= 0x06 && method <= 0x1D; }
bool IsRfuCondition(unsigned char condition) { return condition >= 0x0A && condition <= 0x7F; }

}  // namespace

std::string CvmMethodText(unsigned char cvm) {
    // Book 3 Annex C3, Table 39.
    const unsigned char method = cvm & 0x3F;
    // Exact codes go first because 1E, 1F and 3F border on or lie inside the ranges tested below.
    // What is left after them and the RFU range is 20 to 2F for the payment system and 30 to 3E
    // for the issuer.
    switch (method) {
        case 0x00:
            return "Fail CVM processing";
        case 0x01:
            return "Plaintext PIN verification performed by ICC";
        case 0x02:
            return "Enciphered PIN verified online";
        case 0x03:
            return "Plaintext PIN verification performed by ICC and signature (paper)";
        case 0x04:
            return "Enciphered PIN verification performed by ICC";
        case 0x05:
            return "Enciphered PIN verification performed by ICC and signature (paper)";
        case 0x1E:
            return "Signature (paper)";
        case 0x1F:
            return "No CVM required";
        case 0x3F:
            return "No CVM performed";
        default:
            break;
    }
    if (IsRfuMethod(method)) return "RFU method";
    if (method < 0x30) return "a method of the payment system";
    return "a method of the issuer";
}

std::string CvmConditionText(unsigned char condition) {
    // Book 3 Annex C3, Table 40.
    static const char* const kConditions[] = {
        "Always",
        "If unattended cash",
        "If not unattended cash and not manual cash and not purchase with cashback",
        "If terminal supports the CVM",
        "If manual cash",
        "If purchase with cashback",
        "If transaction is in the application currency and is under X value",
        "If transaction is in the application currency and is over X value",
        "If transaction is in the application currency and is under Y value",
        "If transaction is in the application currency and is over Y value",
    };
    // The code is the index, 00 to 09. After the RFU range, only 80 to FF reach the last return.
    if (condition < std::size(kConditions)) return kConditions[condition];
    if (IsRfuCondition(condition)) return "RFU condition";
    return "a condition of the payment system";
}

EmvExplain ExplainCvmList(const std::string& value, std::vector<EmvBitLine>& lines,
                          std::string& problem) {
    // The size is compared before the subtraction, which is unsigned: 6 - 8 would wrap to a huge
    // even number and pass the second test. Exactly 8 bytes is accepted as a list without rules.
    if (value.size() < kAmountsLength || (value.size() - kAmountsLength) % 2 != 0) {
        problem = "8E has two 4-byte amounts and 2 bytes a rule, not " +
                  std::to_string(value.size()) + " bytes";
        return EmvExplain::WrongLength;
    }
    lines.push_back({"amount X", std::to_string(Amount(value, 0)), false});
    lines.push_back({"amount Y", std::to_string(Amount(value, 4)), false});
    // The even remainder checked above means that each step finds both bytes of a rule. The bytes
    // 42 03 read as "Enciphered PIN verified online, If terminal supports the CVM; apply next if
    // unsuccessful".
    for (std::size_t at = kAmountsLength; at < value.size(); at += 2) {
        const auto cvm = static_cast<unsigned char>(value[at]);
        const auto condition = static_cast<unsigned char>(value[at + 1]);
        std::string text = CvmMethodText(cvm) + ", " + CvmConditionText(condition) + "; " +
                           ((cvm & 0x40) != 0 ? "apply next if unsuccessful"
                                              : "fail cardholder verification if unsuccessful");
        // One flag covers the whole rule, so a reserved method, condition or bit 8 is enough to
        // set it.
        const bool rfu = (cvm & 0x80) != 0 || IsRfuMethod(cvm & 0x3F) || IsRfuCondition(condition);
        if ((cvm & 0x80) != 0) text += "; bit 8 set (RFU)";
        lines.push_back({"rule " + std::to_string((at - kAmountsLength) / 2 + 1), text, rfu});
    }
    return EmvExplain::Explained;
}

void ExplainCvmResults(const std::string& value, std::vector<EmvBitLine>& lines) {
    const auto cvm = static_cast<unsigned char>(value[0]);
    const auto condition = static_cast<unsigned char>(value[1]);
    const auto result = static_cast<unsigned char>(value[2]);
    // Unlike in the list, a clear bit 7 adds no words here.
    lines.push_back({"byte 1",
                     "CVM performed: " + CvmMethodText(cvm) +
                         ((cvm & 0x40) != 0 ? "; apply next if unsuccessful" : ""),
                     IsRfuMethod(cvm & 0x3F) || (cvm & 0x80) != 0});
    lines.push_back(
        {"byte 2", "CVM condition: " + CvmConditionText(condition), IsRfuCondition(condition)});
    // Book 4, 6.3.4.5: 0 unknown (as for a signature), 1 failed, 2 successful.
    static const char* const kResults[] = {"unknown", "failed", "successful"};
    lines.push_back({"byte 3",
                     std::string("CVM result: ") + (result < 3 ? kResults[result] : "RFU"),
                     result >= 3});
}

}  // namespace keymint
