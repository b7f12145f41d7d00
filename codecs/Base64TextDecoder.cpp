// SPDX-License-Identifier: Apache-2.0
#include "codecs/Base64TextDecoder.h"

#include "codecs/TextFaults.h"

namespace keymint {

namespace {

bool IsWhiteSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// Four characters that decode without a fault into 00 00 00.
constexpr char kSentinelGroup[] = "AAAA";

}  // namespace

Base64TextDecoder::Base64TextDecoder(TextReading reading) : FReading(reading) {}

bool Base64TextDecoder::Feed(std::string_view piece, std::string& bytes, std::string& problem) {
    if (FDone) return false;
    return FReading == TextReading::Strict ? FeedStrict(piece, bytes, problem)
                                           : FeedLenient(piece, bytes, problem);
}

bool Base64TextDecoder::FeedStrict(std::string_view piece, std::string& bytes,
                                   std::string& problem) {
    std::string groups;
    std::string fault;
    for (const char c : piece) {
        ++FPosition;
        if (IsWhiteSpace(c)) continue;
        std::uint8_t value = 0;
        if (FEnded) {
            fault = DescribeCharacter(FPosition, c) + " follows the padding that ends the text";
        } else if (c == '=') {
            if (FGroup.size() < 2)
                fault =
                    DescribeCharacter(FPosition, c) + " stands where a data character is required";
        } else if (!FBase64.CharToValue(c, value)) {
            fault = DescribeCharacter(FPosition, c) + " is not a Base64 character";
        } else if (FPadded) {
            fault = DescribeCharacter(FPosition, c) + " follows the padding \"=\"";
        }
        if (!fault.empty()) {
            problem = fault;
            FDone = true;
            return false;
        }
        FPadded = FPadded || c == '=';
        FGroup += c;
        if (FGroup.size() == 4) {
            groups += FGroup;
            FGroup.clear();
            FEnded = FPadded;
        }
    }
    std::string decoded;
    FBase64.Decode(groups, decoded);  // 0: the groups have been checked
    bytes += decoded;
    return true;
}

bool Base64TextDecoder::FeedLenient(std::string_view piece, std::string& bytes,
                                    std::string& problem) {
    std::string text = FHeldGroup + FGroup + FBase64.FilterInput(std::string(piece));
    const std::size_t whole = text.size() / 4 * 4;
    if (whole == 0) {
        FHeldGroup.clear();
        FGroup = text;
        return true;
    }
    // The last complete group waits: whether it is the text's last group
    // decides how the window reads a "=" in it.
    FHeldGroup = text.substr(whole - 4, 4);
    FGroup = text.substr(whole);
    text.resize(whole - 4);
    return DecodeLenient(text, false, bytes, problem);
}

bool Base64TextDecoder::DecodeLenient(const std::string& groups, bool last, std::string& bytes,
                                      std::string& problem) {
    if (groups.empty()) return true;
    // Groups that are not the text's last are decoded with a sentinel group
    // after them, so that Decode treats them as it does inside the whole
    // text; the sentinel's three bytes are dropped again.
    std::string decoded;
    const std::uint8_t code = FBase64.Decode(last ? groups : groups + kSentinelGroup, decoded);
    if (code == 0 && !last) decoded.resize(decoded.size() - 3);
    bytes += decoded;
    if (code == 0) return true;
    problem = Base64FaultText(code);
    FDone = true;
    return false;
}

bool Base64TextDecoder::Finish(std::string& bytes, std::string& problem) {
    if (FDone) return false;
    FDone = true;
    if (FReading == TextReading::Lenient)
        return DecodeLenient(FHeldGroup + FGroup, true, bytes, problem);
    if (FGroup.empty()) return true;
    problem = "the Base64 text ends after " + std::to_string(FGroup.size()) +
              " of the four characters of a group";
    return false;
}

std::uint64_t Base64TextDecoder::CountLenientCharacters(std::string_view piece) {
    TUTBase64 base64;
    return base64.FilterInput(std::string(piece)).size();
}

}  // namespace keymint
