// SPDX-License-Identifier: Apache-2.0
#pragma once

// Reads Base64 text that arrives in pieces (see TextReadingMode.h for
// the rules). The bytes, faults and positions equal those of reading the whole
// text at once, wherever the pieces are cut.
//
// Lenient reading reports a fault of the text's length (TUTBase64 fault 3)
// only in Finish, while the window's reading finds it before it decodes
// anything: a caller that must match the window checks the length first,
// with CountLenientCharacters over the whole text.

#include <cstdint>
#include <string>
#include <string_view>

#include "codecs/TextReadingMode.h"
#include "codecs/UTBase64.h"

namespace keymint {

class Base64TextDecoder {
public:
    explicit Base64TextDecoder(TextReading reading);

    // Appends the bytes of the piece to bytes. False with a problem at the
    // first fault; the decoder is then done. Strict reading then appends
    // nothing of this piece; lenient reading appends the bytes the window
    // keeps before the fault.
    bool Feed(std::string_view piece, std::string& bytes, std::string& problem);

    // The end of the text; may still append bytes (lenient reading holds
    // the last group of four back until it knows it is the last).
    bool Finish(std::string& bytes, std::string& problem);

    // The characters of the piece that the window's reading keeps.
    static std::uint64_t CountLenientCharacters(std::string_view piece);

private:
    bool FeedStrict(std::string_view piece, std::string& bytes, std::string& problem);
    bool FeedLenient(std::string_view piece, std::string& bytes, std::string& problem);
    bool DecodeLenient(const std::string& groups, bool last, std::string& bytes,
                       std::string& problem);

    TUTBase64 FBase64;
    TextReading FReading;
    bool FDone = false;
    std::uint64_t FPosition = 0;  // strict: characters fed so far
    std::string FGroup;           // characters of the unfinished group
    bool FPadded = false;         // strict: the unfinished group has begun its padding
    bool FEnded = false;          // strict: a padded group has ended the text
    std::string FHeldGroup;       // lenient: the last complete group, not yet decoded
};

}  // namespace keymint
