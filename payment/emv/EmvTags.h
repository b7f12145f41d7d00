// SPDX-License-Identifier: Apache-2.0
#pragma once

// The dictionary of EMV data elements: every element of EMV Book 3, Annex A
// that has a tag, with its name as the Book spells it, where it comes from,
// its format and its length rule, and the scheme tags that terminals meet.
// The command line and the window name tags through it and nothing else.

#include <cstdint>
#include <span>
#include <string>

namespace keymint {

enum class EmvSource : std::uint8_t {
    Card,
    Terminal,
    Issuer,
    IssuerOrTerminal,  // 8A: the issuer, or the terminal when it decides offline
};

// The Book's formats: a alphabetic, an alphanumeric, ans with specials,
// b binary, cn compressed numeric (BCD, padded with F on the right),
// n numeric (BCD, padded with 0 on the left), var a template or a list.
enum class EmvFormat : std::uint8_t { A, An, Ans, B, Cn, N, Var };

struct EmvTag {
    std::uint32_t tag;
    const char* name;
    EmvSource source;
    EmvFormat format;
    const char* length;  // the length rule in bytes: "6", "5-16", "up to 252", "NI"
    bool scheme;         // a payment scheme's element rather than the Book's
};

// The whole dictionary, in the order of the Book's annex, scheme tags last.
std::span<const EmvTag> EmvTags();

// The entry of a tag; nullptr for a tag the dictionary does not hold.
const EmvTag* FindEmvTag(std::uint32_t tag);

// The tag's name; "proprietary" for an unlisted tag of the DF range, and
// "unknown" for any other unlisted tag.
std::string EmvTagName(std::uint32_t tag);

// "9F02 (Amount, Authorised (Numeric))": a tag for messages.
std::string EmvTagLabel(std::uint32_t tag);

// "card", "terminal", "issuer", "issuer or terminal".
const char* EmvSourceText(EmvSource source);
// "a", "an", "ans", "b", "cn", "n", "var".
const char* EmvFormatText(EmvFormat format);

}  // namespace keymint
