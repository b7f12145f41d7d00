// SPDX-License-Identifier: Apache-2.0
#include "payment/dukpt/DukptError.h"

#include <bit>

namespace keymint {
namespace {

// The one wording of each counter fault, of a counter named as given
// ("counter 0007FF", "the counter").
const char* const kCounterZero = " belongs to the initial key; no transaction uses it";
// These fragments begin with a space or punctuation because the text naming the counter goes in
// front of them.
const char* const kCounterPastEnd = " is past the last one";
// For a KSN that already stands on its last counter when Ksn::Next is asked for another. The code
// is CounterPastEnd there too, but the counter is not past the end.
const char* const kCounterLast = " is the last one; no counter follows";
const char* const kCounterOneBits = "; a device skips counters with more than ";

// Takes the number from the counter rules instead of a literal, so the messages follow any change
// to LastCounter.
std::string LastCounterText(DukptScheme scheme) { return CounterHex(scheme, LastCounter(scheme)); }

// A counter fault in the same words without a counter to name: "counter 0
// belongs to the initial key; no transaction uses it", "the counter is past
// the last one, 1FF800 (Triple-DES) or FFFF0000 (AES)".
std::string CounterFaultText(DukptError error) {
    // An error code alone does not tell which scheme the KSN had, so the limits of both are given.
    switch (error) {
        case DukptError::CounterZero:
            return std::string("counter 0") + kCounterZero;
        case DukptError::CounterPastEnd:
            return std::string("the counter") + kCounterPastEnd + ", " +
                   LastCounterText(DukptScheme::Tdes) + " (Triple-DES) or " +
                   LastCounterText(DukptScheme::Aes) + " (AES)";
        // Any other code would also land here, so the caller must pass one of the three counter
        // faults, as DukptErrorText does.
        default:  // CounterOneBits
            return std::string("the counter has too many one-bits") + kCounterOneBits +
                   std::to_string(MaxCounterOneBits(DukptScheme::Tdes)) + " (Triple-DES) or " +
                   std::to_string(MaxCounterOneBits(DukptScheme::Aes)) + " (AES)";
    }
}

}  // namespace

std::string DukptErrorText(DukptError error) {
    // Without a default label, a compiler can warn when a new DukptError value has no text here.
    switch (error) {
        case DukptError::None:
            return "";
        case DukptError::KsnLength:
            return "KSN is not 10 bytes (Triple-DES) or 12 bytes (AES)";
        case DukptError::KsnSchemeLength:
            return "KSN length does not fit the scheme (Triple-DES 10 bytes, AES 12)";
        case DukptError::CounterZero:
        case DukptError::CounterPastEnd:
        case DukptError::CounterOneBits:
            // Worded once, beside the KSN's own text of them.
            return CounterFaultText(error);
        case DukptError::BdkLength:
            return "BDK length does not fit the scheme (Triple-DES 16 bytes, AES 16, 24 or 32)";
        case DukptError::InitialKeyLength:
            return "initial key length does not fit the scheme (Triple-DES 16 bytes, AES 16, 24 "
                   "or 32)";
        // The AES check compares against the derivation key, but that key has the BDK's length, so
        // naming the BDK states the same limit.
        case DukptError::KeyTypeNotAllowed:
            return "working key type not allowed (Triple-DES DUKPT: tdes2 only; AES DUKPT: none "
                   "stronger than the BDK)";
        case DukptError::UsageNotInScheme:
            return "the scheme has no such working key";
        case DukptError::PinFormat:
            return "PIN block format does not fit the working key (AES: 4; Triple-DES: 0, 1 or 3)";
        case DukptError::PinLength:
            return "PIN is not 4 to 12 digits long";
        case DukptError::PinNotDigits:
            return "PIN holds a character that is not a digit";
        case DukptError::PanLength:
            return "PAN length does not fit the format (format 4: 12 to 19 digits; 0 and 3: 13 "
                   "to 19)";
        case DukptError::PanNotDigits:
            return "PAN holds a character that is not a digit";
        case DukptError::PinBlockLength:
            return "PIN block is not one block of the key's cipher (Triple-DES 8 bytes, AES 16)";
        case DukptError::PinBlockClosed:
            return "PIN block does not open (wrong BDK, KSN, PAN or format?)";
        case DukptError::RandomFailed:
            return "no random bytes for the PIN block's fill";
        case DukptError::MacLength:
            return "MAC length outside 4 to the block size (Triple-DES 8, AES 16)";
        case DukptError::MacAlgorithm:
            return "the retail MAC takes a double-length Triple-DES key only";
        case DukptError::DataLength:
            return "data is not whole blocks of the key's cipher (Triple-DES 8 bytes, AES 16)";
        case DukptError::IvLength:
            return "initial vector is not one block (Triple-DES 8 bytes, AES 16)";
    }
    // Reached only for a value outside the enumerators, whose text then cannot be told from that
    // of None.
    return "";
}

std::string CounterErrorText(DukptError error, DukptScheme scheme, std::uint32_t counter) {
    // Padded to the scheme's width, so counter 1 reads "counter 000001" for Triple-DES and
    // "counter 00000001" for AES.
    const std::string named = "counter " + CounterHex(scheme, counter);
    switch (error) {
        case DukptError::CounterZero:
            return named + kCounterZero;
        case DukptError::CounterPastEnd:
            // Ksn::CheckCounter gives this code only above the last counter, Ksn::Next at the last
            // counter as well. So 1FF800 is called the last one, while 1FF801 "is past the last
            // one, 1FF800".
            if (counter == LastCounter(scheme)) return named + kCounterLast;
            return named + kCounterPastEnd + ", " + LastCounterText(scheme);
        case DukptError::CounterOneBits:
            // For AES, 0001FFFF gives "counter 0001FFFF has 17 one-bits; a device skips counters
            // with more than 16".
            return named + " has " + std::to_string(std::popcount(counter)) + " one-bits" +
                   kCounterOneBits + std::to_string(MaxCounterOneBits(scheme));
        // The remaining codes do not depend on the counter, so it is left out of their text.
        default:
            return DukptErrorText(error);
    }
}

}  // namespace keymint
