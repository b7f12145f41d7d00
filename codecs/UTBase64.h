// SPDX-License-Identifier: Apache-2.0
#pragma once

// Base64 text with the alphabet and padding of RFC 4648, on one line.

#include <cstdint>
#include <string>

namespace keymint {

// The result codes of Encode and Decode; Decode reports the first fault met.
enum TBase64Result : std::uint8_t {
    Base64Done = 0,                // success (also a text with nothing left after filtering)
    Base64ValueRefused = 1,        // ValueToChar refused a value; Encode never returns it
    Base64DataExpected = 2,        // a non-alphabet character where data is required
    Base64LengthNotFour = 3,       // length after filtering not a multiple of four
    Base64PadBeforeLastGroup = 4,  // "=" in the third or fourth place of a group not the last
    Base64DataAfterPad = 5,        // third character "=" but the fourth not
};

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
    std::uint8_t Encode(const std::string& bytes, std::string& text);

    // The characters of the text that are alphabet characters or "=".
    std::string FilterInput(std::string text);

    // A TBase64Result, the first fault met ending the decoding. On
    // Base64LengthNotFour bytes stays empty; on the other faults it keeps
    // what was decoded before the fault.
    std::uint8_t Decode(std::string text, std::string& bytes);

    // What a result code means, in a few words without the code ("the
    // length of the Base64 text is not a multiple of four"); empty for
    // Base64Done and for numbers that are no result code.
    static std::string ErrorText(std::uint8_t code);

protected:
    // Decode filters its text first when true. Set by the constructor only;
    // protected so that tests can reach the unfiltered path.
    bool FFilterInput;
};

}  // namespace keymint
