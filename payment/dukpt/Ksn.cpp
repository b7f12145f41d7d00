// SPDX-License-Identifier: Apache-2.0
#include "payment/dukpt/Ksn.h"

#include <bit>
#include <cstdio>

namespace keymint {
namespace {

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
        value = value << 8 | static_cast<std::uint8_t>(bytes[offset + i]);
    }
    return value;
}

std::string HexDigits(std::uint32_t value, int digits) {
    char text[16];
    std::snprintf(text, sizeof text, "%0*X", digits, static_cast<unsigned>(value));
    return text;
}

int CounterDigits(DukptScheme scheme) { return scheme == DukptScheme::Tdes ? 6 : 8; }

std::uint32_t CounterMask(DukptScheme scheme) {
    return static_cast<std::uint32_t>((std::uint64_t{1} << CounterBits(scheme)) - 1);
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

unsigned CounterBits(DukptScheme scheme) { return scheme == DukptScheme::Tdes ? 21 : 32; }

unsigned MaxCounterOneBits(DukptScheme scheme) { return scheme == DukptScheme::Tdes ? 10 : 16; }

// The highest MaxCounterOneBits bits of the counter field set.
std::uint32_t LastCounter(DukptScheme scheme) {
    const unsigned free = CounterBits(scheme) - MaxCounterOneBits(scheme);
    return CounterMask(scheme) >> free << free;
}

// A counter n with too many one-bits keeps all of them for every value up
// to n + lowest set bit of n, so that value is the next one to try.
bool NextCounter(DukptScheme scheme, std::uint32_t counter, std::uint32_t& next) {
    const std::uint64_t end = std::uint64_t{CounterMask(scheme)} + 1;
    std::uint64_t candidate = std::uint64_t{counter} + 1;
    while (candidate<end&& static_cast<unsigned>(std::popcount(candidate))> MaxCounterOneBits(
        scheme)) {
        candidate += candidate & (~candidate + 1);
    }
    if (candidate >= end) return false;
    next = static_cast<std::uint32_t>(candidate);
    return true;
}

Ksn::Ksn() : FBytes(kTdesLength, '\0') {}

DukptError Ksn::Parse(const std::string& bytes, Ksn& ksn) {
    if (bytes.size() == kTdesLength) return Parse(DukptScheme::Tdes, bytes, ksn);
    if (bytes.size() == kAesLength) return Parse(DukptScheme::Aes, bytes, ksn);
    return DukptError::KsnLength;
}

DukptError Ksn::Parse(DukptScheme scheme, const std::string& bytes, Ksn& ksn) {
    if (bytes.size() != LengthOf(scheme)) return DukptError::KsnSchemeLength;
    ksn.FScheme = scheme;
    ksn.FBytes = bytes;
    return DukptError::None;
}

std::uint32_t Ksn::Counter() const {
    return static_cast<std::uint32_t>(BigEndian(FBytes, FBytes.size() - 4, 4)) &
           CounterMask(FScheme);
}

std::string Ksn::KeySetId() const {
    return FBytes.substr(0, FScheme == DukptScheme::Tdes ? kTdesKeySetIdLength : kAesBdkIdLength);
}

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
    low = (low & ~mask) | (counter & mask);
    for (std::size_t i = 0; i < 4; ++i) {
        result.FBytes[FBytes.size() - 1 - i] = static_cast<char>(low >> (8 * i) & 0xFF);
    }
    return result;
}

DukptError Ksn::CheckCounter() const {
    const std::uint32_t counter = Counter();
    if (counter == 0) return DukptError::CounterZero;
    if (counter > LastCounter(FScheme)) return DukptError::CounterPastEnd;
    if (static_cast<unsigned>(std::popcount(counter)) > MaxCounterOneBits(FScheme))
        return DukptError::CounterOneBits;
    return DukptError::None;
}

DukptError Ksn::Next(Ksn& next) const {
    std::uint32_t counter = 0;
    if (!NextCounter(FScheme, Counter(), counter)) return DukptError::CounterPastEnd;
    next = WithCounter(counter);
    return DukptError::None;
}

std::string Ksn::CounterText() const { return HexDigits(Counter(), CounterDigits(FScheme)); }

std::string Ksn::DeviceIdText() const {
    return HexDigits(DeviceId(), FScheme == DukptScheme::Tdes ? 5 : 8);
}

namespace {

// The one wording of each counter fault, of a counter named as given
// ("counter 0007FF", "the counter").
const char* const kCounterZero = " belongs to the initial key; no transaction uses it";
const char* const kCounterPastEnd = " is past the last one";
const char* const kCounterLast = " is the last one; no counter follows";
const char* const kCounterOneBits = "; a device skips counters with more than ";

std::string LastCounterText(DukptScheme scheme) {
    return HexDigits(LastCounter(scheme), CounterDigits(scheme));
}

}  // namespace

std::string Ksn::CounterErrorText(DukptError error) const {
    const std::string counter = "counter " + CounterText();
    switch (error) {
        case DukptError::CounterZero:
            return counter + kCounterZero;
        case DukptError::CounterPastEnd:
            if (Counter() == LastCounter(FScheme)) return counter + kCounterLast;
            return counter + kCounterPastEnd + ", " + LastCounterText(FScheme);
        case DukptError::CounterOneBits:
            return counter + " has " + std::to_string(std::popcount(Counter())) + " one-bits" +
                   kCounterOneBits + std::to_string(MaxCounterOneBits(FScheme));
        default:
            return DukptErrorText(error);
    }
}

std::string CounterFaultText(DukptError error) {
    switch (error) {
        case DukptError::CounterZero:
            return std::string("counter 0") + kCounterZero;
        case DukptError::CounterPastEnd:
            return std::string("the counter") + kCounterPastEnd + ", " +
                   LastCounterText(DukptScheme::Tdes) + " (Triple-DES) or " +
                   LastCounterText(DukptScheme::Aes) + " (AES)";
        case DukptError::CounterOneBits:
            return std::string("the counter has too many one-bits") + kCounterOneBits +
                   std::to_string(MaxCounterOneBits(DukptScheme::Tdes)) + " (Triple-DES) or " +
                   std::to_string(MaxCounterOneBits(DukptScheme::Aes)) + " (AES)";
        default:
            return "";
    }
}

}  // namespace keymint
