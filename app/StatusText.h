// SPDX-License-Identifier: Apache-2.0
#pragma once

// The words of the status bar: the chosen key, and what a command did. They
// are made from the reports that the window's commands give (see
// CommandOutcome.h and KeyReport.h) and compute nothing again. All texts
// are UTF-8.

#include <cstddef>
#include <cstdint>
#include <string>

#include "app/CommandOutcome.h"
#include "app/KeyReport.h"
#include "codecs/TextFaults.h"  // ByteCount, for the texts of every tab

namespace keymint {

// The key chosen under "Use key":
//   "Variant MAC Send · 16 bytes · KCV A0 84 78"
//   "Plain key · 15 bytes: a double-length key has 16"
//   "No key chosen under \"Use key\""
std::string DescribeKey(const TKeyReport& report);

// Why the chosen key may not be the one meant, "" when nothing is amiss:
// stale variants, and what the hex reading passed over in the key field and
// the chosen variant field, joined by " · ":
//   "Variant TC was made from another key (KCV 08 D7 B4); the key field now
//    holds KCV 1A 2B 3C — press Generate Variants · key field: skipped 'G'
//    at 30; dropped a lone last digit"
std::string DescribeKeyWarning(const TKeyReport& report);

// The first part of that alone, for a chosen stale variant; "" otherwise.
std::string StaleVariantWarning(const TKeyReport& report);

// The same of the variant fields as a whole, whatever "Use key" holds; ""
// when they were made from the key the key field holds:
//   "The variant fields were made from another key (KCV 08 D7 B4); the
//    key field now holds KCV 1A 2B 3C — press Generate Variants"
std::string StaleVariantsWarning(const TKeyReport& report);

// What the hex reading passed over beyond blanks, tabs and line breaks, or
// "" when nothing else:
//   "; 2 characters skipped as no hex pair, the first 'G' at character 7"
std::string HexSkipNote(const THexSkips& skips);

// What a command did, after its name:
//   "3DES Encrypt Hex: 11 bytes of message, 16 bytes of cipher text"
//   "Triple DES Decrypt: Error 10: the cipher text holds 12 bytes, not a multiple of 8"
//   "Base64 to Hex: decoded only up to a fault, 1 byte kept: 'j' at character 5 after a padding
//   \"=\""
std::string DescribeOutcome(const TCommandOutcome& outcome);

}  // namespace keymint
