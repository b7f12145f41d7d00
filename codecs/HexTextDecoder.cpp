// SPDX-License-Identifier: Apache-2.0
#include "codecs/HexTextDecoder.h"

#include "codecs/MemoryWipe.h"
#include "codecs/TextFaults.h"
#include "codecs/UTHHexUtilities.h"

namespace keymint {

namespace {

bool IsSeparator(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == ':' || c == '-';
}

std::string LoneDigitProblem(std::uint64_t position) {
    return "the hex digit at character " + std::to_string(position) +
           " has no partner; hex digits go in pairs";
}

}  // namespace

HexTextDecoder::HexTextDecoder(TextReading reading) : FReading(reading) {}

bool HexTextDecoder::Feed(std::string_view piece, std::string& bytes, std::string& problem) {
    if (FReading == TextReading::Strict) return FeedStrict(piece, bytes, problem);
    FeedLenient(piece, bytes);
    return true;
}

bool HexTextDecoder::FeedStrict(std::string_view piece, std::string& bytes, std::string& problem) {
    const std::size_t start = bytes.size();
    // Reserved up front, so that no copy of key bytes is left behind in a
    // buffer the string gives up while it grows.
    bytes.reserve(start + piece.size() / 2 + 1);
    for (const char c : piece) {
        ++FPosition;
        if (IsHexDigit(c)) {
            if (FCarry.empty()) {
                FCarry = c;
                FCarryPosition = FPosition;
            } else {
                bytes += static_cast<char>(16 * HexDigitValue(FCarry[0]) + HexDigitValue(c));
                FCarry.clear();
            }
            continue;
        }
        if (IsSeparator(c) && FCarry.empty()) continue;
        problem = IsSeparator(c) ? LoneDigitProblem(FCarryPosition)
                                 : DescribeCharacter(FPosition, c) + " is not a hex digit";
        WipeMemory(bytes.data() + start, bytes.size() - start);
        bytes.resize(start);
        return false;
    }
    return true;
}

void HexTextDecoder::FeedLenient(std::string_view piece, std::string& bytes) {
    std::string text = FCarry;
    text.append(piece);
    FCarry.clear();
    // HexToBytes pairs every run of digits from its start and drops the last
    // digit of an odd run. A run at the end of the piece may go on in the
    // next one, so an odd one keeps its last digit back for it.
    std::size_t run = 0;
    while (run < text.size() && IsHexDigit(text[text.size() - 1 - run])) ++run;
    if (run % 2 == 1) {
        FCarry = text.back();
        text.pop_back();
    }
    bytes += HexToBytes(std::move(text));
}

bool HexTextDecoder::Finish(std::string& problem) {
    if (FReading == TextReading::Strict && !FCarry.empty()) {
        problem = LoneDigitProblem(FCarryPosition);
        return false;
    }
    FCarry.clear();  // the window drops a final lone digit
    return true;
}

}  // namespace keymint
