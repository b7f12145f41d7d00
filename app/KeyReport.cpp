// SPDX-License-Identifier: Apache-2.0
#include "app/KeyReport.h"

#include "app/WindowCommands.h"
#include "cipher/SecureWipe.h"
#include "ep2/KeyUse.h"
#include "payment/KeyCheckValue.h"

namespace keymint {
namespace {

// Only a key of this many bytes gets a check value in the report; any other length leaves it "".
constexpr std::size_t kDoubleLengthKey = 16;

// The bytes and, for 16 of them, the check value of a key's text.
void Measure(const std::string& keyText, std::size_t& bytes, std::string& checkValue,
             THexSkips& skips) {
    std::string key = ReadWindowHex(keyText, skips);
    WipeOnExit wipeKey(key);
    bytes = key.size();
    // Cleared first, so that a key of another length gives "" and not what the caller's string
    // held before.
    checkValue.clear();
    if (key.size() == kDoubleLengthKey) KeyCheckValue(key, checkValue);
}

}  // namespace

// Both texts can hold a key in hex; variantsFrom is only a check value and needs no wipe.
TKeyFields::~TKeyFields() {
    SecureWipe(keyText);
    SecureWipe(chosenText);
}

TKeyReport ReportKey(const TKeyFields& fields) {
    TKeyReport report;
    Measure(fields.keyText, report.keyFieldBytes, report.keyFieldCheckValue, report.keyFieldSkips);
    report.variantsFrom = fields.variantsFrom;
    // Keys are compared by check value. A key field that no longer holds 16 bytes has "", which
    // differs from any recorded value, so the variants count as stale then too.
    report.variantsStale =
        !fields.variantsFrom.empty() && fields.variantsFrom != report.keyFieldCheckValue;
    // Guards the index into kKeyUses; with -1 the part about the key field is already filled in.
    if (fields.chosen < 0 || fields.chosen >= static_cast<int>(kKeyUseCount)) return report;
    report.name = kKeyUses[static_cast<std::size_t>(fields.chosen)].caption;
    report.variant = fields.chosen != PlainKeyUse;
    if (!report.variant) {
        report.bytes = report.keyFieldBytes;
        report.checkValue = report.keyFieldCheckValue;
        return report;
    }
    Measure(fields.chosenText, report.bytes, report.checkValue, report.chosenSkips);
    // A variant typed by hand does not depend on the key field, so it is never stale.
    report.chosenStale = report.variantsStale && fields.chosenGenerated;
    return report;
}

std::string WindowKeyCheckValue(const std::string& keyText) {
    std::size_t bytes = 0;
    std::string checkValue;
    THexSkips skips;
    Measure(keyText, bytes, checkValue, skips);
    return checkValue;
}

}  // namespace keymint
