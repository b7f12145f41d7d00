// SPDX-License-Identifier: Apache-2.0
#include "payment/dukpt/Ksn.h"

#include <bit>
#include <cstdio>

namespace keymint {
namespace {

// Splits a key serial number into its fields for both schemes and steps its counter. Parse sets
// the scheme together with the bytes, and the other methods read their fields from those bytes on
// each call, so no stored field can get out of step. WithCounter returns a changed copy instead of
// altering the object, and the Triple-DES initial key ID and the following KSN are both made
// through it. Counter limits come from the DukptCounter functions.
constexpr std::size_t kTdesKeySetIdLength = 5;
constexpr std::size_t kAesBdkIdLength = 4;
constexpr unsigned kTdesDeviceIdBits = 19;

std::size_t LengthOf(DukptScheme scheme) {
    return scheme == DukptScheme::Tdes ? Ksn::kTdesLength : Ksn::kAesLength;
}

// The last `count` bytes of bytes from offset on, big-endian.
std::uint64_t BigEndian(const std::string& bytes, std::size_t offset, std::size_t count) {
    std::uint64_t value = 0;
    for (std::size_t i = 0; i < count; ++i) {
        // The cast stops a byte of 80 or more from being sign-extended where char is signed, which
        // would set all the bits above it.
        value = value << 8 | static_cast<std::uint8_t>(bytes[offset + i]);
    }
    return value;
}

std::string HexDigits(std::uint32_t value, int digits) {
    char text[16];
    std::snprintf(text, sizeof text, "%0*X", digits, static_cast<unsigned>(value));
    return text;
}

}  // namespace

KeyType SchemeKeyType(DukptScheme scheme) {
    return scheme == DukptScheme::Tdes ? KeyType::Tdes : KeyType::Aes;
}

const char* KeySetIdName(DukptScheme scheme) {
    return scheme == DukptScheme::Tdes ? "key set ID" : "BDK ID";
}

const char* DeviceIdName(DukptScheme scheme) {
    return scheme == DukptScheme::Tdes ? "device ID" : "derivation ID";
}

// The bytes are never empty, which the reads counted back from the end depend on. The counter is
// 0, so CheckCounter reports CounterZero until a KSN is parsed.
Ksn::Ksn() : FBytes(kTdesLength, '\0') {}

DukptError Ksn::Parse(const std::string& bytes, Ksn& ksn) {
    if (bytes.size() == kTdesLength) return Parse(DukptScheme::Tdes, bytes, ksn);
    if (bytes.size() == kAesLength) return Parse(DukptScheme::Aes, bytes, ksn);
    return DukptError::KsnLength;
}

DukptError Ksn::Parse(DukptScheme scheme, const std::string& bytes, Ksn& ksn) {
    // Checked before anything is assigned, so a failed parse leaves ksn unchanged and its length
    // keeps matching its scheme.
    if (bytes.size() != LengthOf(scheme)) return DukptError::KsnSchemeLength;
    ksn.FScheme = scheme;
    ksn.FBytes = bytes;
    return DukptError::None;
}

std::uint32_t Ksn::Counter() const {
    // In a Triple-DES KSN the last 4 bytes also hold 11 bits of the device ID, which the mask
    // removes: 10E00001 gives counter 1.
    return static_cast<std::uint32_t>(BigEndian(FBytes, FBytes.size() - 4, 4)) &
           CounterMask(FScheme);
}

std::string Ksn::KeySetId() const {
    return FBytes.substr(0, FScheme == DukptScheme::Tdes ? kTdesKeySetIdLength : kAesBdkIdLength);
}

// For Triple-DES the device ID ends inside a byte, so three bytes are read and the 5 counter bits
// shifted out: 3210E0 gives 19087.
std::uint32_t Ksn::DeviceId() const {
    if (FScheme == DukptScheme::Aes)
        return static_cast<std::uint32_t>(BigEndian(FBytes, kAesBdkIdLength, 4));
    // Bytes 5 to 7 hold the device ID's 19 bits and the counter's top 5.
    return static_cast<std::uint32_t>(BigEndian(FBytes, kTdesKeySetIdLength, 3) >>
                                      (24 - kTdesDeviceIdBits));
}

std::string Ksn::InitialKeyId() const {
    if (FScheme == DukptScheme::Aes) return FBytes.substr(0, Ksn::kAesInitialKeyIdLength);
    return WithCounter(0).FBytes;
}

Ksn Ksn::WithCounter(std::uint32_t counter) const {
    Ksn result = *this;
    const std::uint32_t mask = CounterMask(FScheme);
    std::uint32_t low = static_cast<std::uint32_t>(BigEndian(FBytes, FBytes.size() - 4, 4));
    // Keeps the bits above the counter field: 10E00001 with counter 3 becomes 10E00003. For AES
    // the mask covers all 32 bits, so the word is replaced whole. Counter bits beyond the field
    // are dropped.
    low = (low & ~mask) | (counter & mask);
    for (std::size_t i = 0; i < 4; ++i) {
        result.FBytes[FBytes.size() - 1 - i] = static_cast<char>(low >> (8 * i) & 0xFF);
    }
    return result;
}

DukptError Ksn::CheckCounter() const {
    const std::uint32_t counter = Counter();
    if (counter == 0) return DukptError::CounterZero;
    // A counter above the last one also has too many one-bits, so this test must come first or
    // CounterPastEnd would not be reported: 1FFFFF has 21.
    if (counter > LastCounter(FScheme)) return DukptError::CounterPastEnd;
    if (static_cast<unsigned>(std::popcount(counter)) > MaxCounterOneBits(FScheme))
        return DukptError::CounterOneBits;
    return DukptError::None;
}

DukptError Ksn::Next(Ksn& next) const {
    std::uint32_t counter = 0;
    // A Triple-DES counter of 0007FE goes to 000800, because 0007FF has 11 one-bits. On failure
    // next is not touched.
    if (!NextCounter(FScheme, Counter(), counter)) return DukptError::CounterPastEnd;
    next = WithCounter(counter);
    return DukptError::None;
}

std::string Ksn::CounterText() const { return CounterHex(FScheme, Counter()); }

std::string Ksn::DeviceIdText() const {
    // 19 bits reach 7FFFF at most, so 5 digits are enough for Triple-DES.
    return HexDigits(DeviceId(), FScheme == DukptScheme::Tdes ? 5 : 8);
}

std::string Ksn::CounterErrorText(DukptError error) const {
    // The namespace is needed because this method hides the free function of the same name.
    return keymint::CounterErrorText(error, FScheme, Counter());
}

}  // namespace keymint
