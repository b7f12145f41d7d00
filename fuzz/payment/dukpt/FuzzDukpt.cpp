// SPDX-License-Identifier: Apache-2.0
// The KSN and DUKPT for any bytes.
//   KSN: any bytes read as a KSN either give one of 10 or 12 bytes, the
//   same bytes, or the length fault; its counter put back gives the same
//   KSN; the next KSN keeps the initial key ID, never goes back, is a
//   counter a device uses, and skips only counters that a device never uses
//   (checked across gaps of up to 4096).
//   DUKPT: from the BDK or from the initial key that the BDK gives, host and
//   terminal reach the same keys; a PIN block the host builds under the
//   counter's PIN key opens at the terminal to the PIN it was built from, in
//   every format the key takes; data the host encrypts under the request or
//   response key the terminal decrypts to itself;
//   every fault has words.
//
// Input: flags (bit 0 the scheme for the KSN's length, 10 or 12; bits 1-2
// the BDK length 16, 24 or 32; bits 3-5 the working key type; bit 6 the
// response keys; bit 7 read the KSN from the raw length byte's count of
// bytes instead), a length byte, the KSN, 32 BDK bytes (the first used), a
// PIN length (4..12) and PAN length (12..19), their digits (each byte
// modulo 10), then the data.

#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/FuzzSupport.h"
#include "payment/dukpt/Dukpt.h"
#include "payment/dukpt/Ksn.h"

namespace {

using namespace keymint;

constexpr std::size_t kBdkLengths[] = {16, 24, 32, 16};
constexpr std::uint32_t kLongestGapChecked = 4096;
constexpr std::size_t kShortestPanOfFormats0And3 = 13;

std::string Digits(const std::string& bytes) {
    std::string digits;
    for (const char c : bytes)
        digits += static_cast<char>('0' + static_cast<unsigned char>(c) % 10);
    return digits;
}

void CheckKsn(const Ksn& ksn) {
    FUZZ_CHECK(ksn.WithCounter(ksn.Counter()).Bytes() == ksn.Bytes());
    const DukptError usable = ksn.CheckCounter();
    if (usable != DukptError::None) FUZZ_CHECK(!ksn.CounterErrorText(usable).empty());
    Ksn next;
    const DukptError error = ksn.Next(next);
    if (error != DukptError::None) {
        FUZZ_CHECK(error == DukptError::CounterPastEnd);
        FUZZ_CHECK(!ksn.CounterErrorText(error).empty());
        return;
    }
    FUZZ_CHECK(next.Scheme() == ksn.Scheme());
    FUZZ_CHECK(next.InitialKeyId() == ksn.InitialKeyId());
    FUZZ_CHECK(next.Counter() > ksn.Counter());
    FUZZ_CHECK(next.CheckCounter() == DukptError::None);
    if (next.Counter() - ksn.Counter() <= kLongestGapChecked) {
        for (std::uint32_t counter = ksn.Counter() + 1; counter < next.Counter(); ++counter)
            FUZZ_CHECK(ksn.WithCounter(counter).CheckCounter() == DukptError::CounterOneBits);
    }
}

void CheckPins(const TDukpt& dukpt, const TDukpt& other, const std::string& pin,
               const std::string& pan) {
    const bool aes = dukpt.WorkingBlockSize() == 16;
    for (const int format :
         aes ? std::initializer_list<int>{4} : std::initializer_list<int>{0, 1, 3}) {
        std::string block;
        const DukptError built = dukpt.EncryptPin(format, pin, pan, block);
        // Formats 0 and 3 take the 12 digits left of the check digit, so a
        // PAN of 12 digits is too short for them; format 4 takes it, and
        // format 1 has no PAN.
        if ((format == 0 || format == 3) && pan.size() < kShortestPanOfFormats0And3) {
            FUZZ_CHECK(built == DukptError::PanLength);
            continue;
        }
        FUZZ_CHECK(built == DukptError::None);
        std::string opened;
        std::string why;
        FUZZ_CHECK(other.DecryptPin(format, block, pan, opened, &why) == DukptError::None);
        FUZZ_CHECK(opened == pin);
    }
}

void CheckData(const TDukpt& dukpt, const TDukpt& other, bool response, const std::string& data) {
    const std::size_t block = dukpt.WorkingBlockSize();
    const std::string whole = data.substr(0, data.size() / block * block);
    const std::string iv = data.substr(0, block).append(block, '\0').substr(0, block);
    std::string cipher;
    std::string plain;
    const DukptError encrypted = dukpt.EncryptData(response, iv, whole, cipher);
    if (encrypted != DukptError::None) {
        FUZZ_CHECK(!DukptErrorText(encrypted).empty());
        return;
    }
    FUZZ_CHECK(other.DecryptData(response, iv, cipher, plain) == DukptError::None);
    FUZZ_CHECK(plain == whole);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::ByteReader reader(data, size);
    const std::uint8_t flags = reader.Byte();
    const std::uint8_t lengthByte = reader.Byte();
    const std::size_t ksnLength = (flags & 0x80) != 0
                                      ? lengthByte % 16
                                      : ((flags & 1) != 0 ? Ksn::kAesLength : Ksn::kTdesLength);
    const std::string ksnBytes = reader.Take(ksnLength);

    Ksn ksn;
    const DukptError parsed = Ksn::Parse(ksnBytes, ksn);
    if (ksnBytes.size() != Ksn::kTdesLength && ksnBytes.size() != Ksn::kAesLength) {
        FUZZ_CHECK(parsed == DukptError::KsnLength);
        return 0;
    }
    FUZZ_CHECK(parsed == DukptError::None && ksn.Bytes() == ksnBytes);
    CheckKsn(ksn);

    const std::string bdk = reader.Take(32).substr(
        0, ksn.Scheme() == DukptScheme::Tdes ? 16 : kBdkLengths[(flags >> 1) & 3]);
    TDukpt host;
    const DukptError fromBdk = host.FromBdk(bdk, ksn);
    if (fromBdk != DukptError::None) {
        FUZZ_CHECK(!DukptErrorText(fromBdk).empty());
        return 0;
    }
    TDukpt terminal;
    FUZZ_CHECK(terminal.FromInitialKey(host.InitialKey(), ksn) == DukptError::None);
    FUZZ_CHECK(terminal.CounterKey() == host.CounterKey());

    const auto type = static_cast<DukptKeyType>(((flags >> 3) & 7) % 5);
    const DukptError typeSet = host.SetWorkingKeyType(type);
    if (typeSet != DukptError::None) {
        FUZZ_CHECK(typeSet == DukptError::KeyTypeNotAllowed);
    } else {
        FUZZ_CHECK(terminal.SetWorkingKeyType(type) == DukptError::None);
    }
    for (const DukptUsage usage : host.Usages()) {
        std::string hostKey;
        std::string terminalKey;
        FUZZ_CHECK(host.WorkingKey(usage, hostKey) == DukptError::None);
        FUZZ_CHECK(terminal.WorkingKey(usage, terminalKey) == DukptError::None);
        FUZZ_CHECK(hostKey == terminalKey);
    }

    const std::size_t pinLength = 4 + reader.Byte() % 9;
    const std::size_t panLength = 12 + reader.Byte() % 8;
    const std::string pin = Digits(reader.Take(pinLength));
    const std::string pan = Digits(reader.Take(panLength));
    if (pin.size() == pinLength && pan.size() == panLength) CheckPins(host, terminal, pin, pan);
    CheckData(host, terminal, (flags & 0x40) != 0, reader.Rest());
    return 0;
}
