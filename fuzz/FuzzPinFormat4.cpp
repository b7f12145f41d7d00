// SPDX-License-Identifier: Apache-2.0
// Opening ISO 9564-1 format 4 PIN blocks: any block under any AES key and
// PAN either fails with a named fault, leaving the PIN alone, or gives a PIN
// of 4 to 12 digits from which Build, with the block's own random fill,
// makes the very same block again.
// Input: a byte for the key length (16, 24, 32), a byte for the PAN length
// (10..21 digits), a byte for the block length (15..17), then the key, the
// PAN digits (each byte modulo 10, one of them sometimes not a digit) and
// the block.

#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/FuzzSupport.h"
#include "payment/PinBlock.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    keymint::fuzz::ByteReader reader(data, size);
    const std::size_t keyLength = 16 + 8 * (reader.Byte() % 3);
    const std::uint8_t panByte = reader.Byte();
    const std::size_t panLength = 10 + panByte % 12;
    const std::size_t blockLength = 15 + reader.Byte() % 3;
    const std::string key = reader.Take(keyLength);
    if (key.size() != keyLength) return -1;
    std::string pan;
    for (const char c : reader.Take(panLength))
        pan += static_cast<char>('0' + static_cast<unsigned char>(c) % 10);
    if ((panByte & 0x80) != 0 && !pan.empty()) pan[pan.size() / 2] = 'x';
    const std::string block = reader.Take(blockLength);

    const keymint::TPinBlock pinBlock(0);
    std::string pin = "untouched";
    const std::int32_t error = pinBlock.Open(keymint::Iso4Format, key, block, pan, pin);
    if (error != 0) {
        FUZZ_CHECK(pin == "untouched");
        FUZZ_CHECK(!pinBlock.ErrorText(error).empty());
        return 0;
    }
    FUZZ_CHECK(block.size() == 16 && pan.size() >= 12 && pan.size() <= 19);
    FUZZ_CHECK(pin.size() >= 4 && pin.size() <= 12);
    for (const char c : pin) FUZZ_CHECK(c >= '0' && c <= '9');

    std::string pinField, panField;
    FUZZ_CHECK(pinBlock.Fields(keymint::Iso4Format, key, block, pan, pinField, panField) == 0);
    const std::string fill = pinField.substr(8);
    const keymint::TPinBlock again(0, [&fill](std::uint8_t* out, std::size_t n) {
        if (n != fill.size()) return false;
        for (std::size_t i = 0; i < n; ++i) out[i] = static_cast<std::uint8_t>(fill[i]);
        return true;
    });
    std::string rebuilt;
    FUZZ_CHECK(again.Build(keymint::Iso4Format, key, pin, pan, rebuilt) == 0);
    FUZZ_CHECK(rebuilt == block);
    return 0;
}
