// SPDX-License-Identifier: Apache-2.0
#pragma once

// Reads hex text that arrives in pieces (see TextReadingMode.h for the
// rules).
// The bytes equal those of reading the whole text at once, wherever the
// pieces are cut, a pair split across two pieces included; positions in
// problems count from the start of the whole text.

#include <cstdint>
#include <string>
#include <string_view>

#include "codecs/TextReadingMode.h"

namespace keymint {

class HexTextDecoder {
public:
    explicit HexTextDecoder(TextReading reading);

    // Appends the bytes of the piece to bytes. Strict reading returns false
    // with a problem at the first fault, appending nothing of this piece;
    // the decoder is then done. Lenient reading never fails.
    bool Feed(std::string_view piece, std::string& bytes, std::string& problem);

    // The end of the text: false with a problem when a digit is left alone
    // (strict reading).
    bool Finish(std::string& problem);

private:
    bool FeedStrict(std::string_view piece, std::string& bytes, std::string& problem);
    void FeedLenient(std::string_view piece, std::string& bytes);

    TextReading FReading;
    std::uint64_t FPosition = 0;  // characters fed so far
    // Strict: the first digit of a pair whose second digit is still to come
    // and its position. Lenient: a digit that may pair with the next piece.
    std::string FCarry;
    std::uint64_t FCarryPosition = 0;
};

}  // namespace keymint
