// SPDX-License-Identifier: Apache-2.0
#pragma once

// Base64 text with the alphabet and padding of RFC 4648, on one line.

#include <cstdint>
#include <string>

namespace keymint {

class TUTBase64 {
public:
    TUTBase64();

    // True and the alphabet character for a value of 0..63; false for a
    // larger value, leaving c unchanged.
    bool ValueToChar(std::uint8_t value, char& c);

    // True and the value 0..63 for an alphabet character; false and 0
    // otherwise ("=" included: it is no alphabet character).
    bool CharToValue(char c, std::uint8_t& value);

    // Always returns 0; text holds exactly 4 * ceil(n / 3) characters.
    std::uint8_t Encode(std::string bytes, std::string& text);

    // The characters of the text that are alphabet characters or "=".
    std::string FilterInput(std::string text);

    // Result codes, the first fault met ending the decoding:
    //   0  success (also for a text with nothing left after filtering)
    //   2  a non-alphabet character where data is required
    //   3  length after filtering not a multiple of four; bytes stays empty
    //   4  "=" in the third or fourth place of a group that is not the last
    //   5  third character "=" but the fourth not
    // On 2, 4 and 5 bytes keeps what was decoded before the fault.
    std::uint8_t Decode(std::string text, std::string& bytes);

protected:
    // Decode filters its text first when true. Set by the constructor only;
    // protected so that tests can reach the unfiltered path.
    bool FFilterInput;
};

}  // namespace keymint
