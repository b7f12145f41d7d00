// SPDX-License-Identifier: Apache-2.0
#include "payment/PinBlock.h"

#include <array>
#include <utility>

#include "cipher/SecureWipe.h"
#include "payment/DesBlock.h"
#include "payment/ErrorNumber.h"

namespace keymint {
namespace {

constexpr std::size_t kDoubleKeyLength = 16;
constexpr std::size_t kBlock = 8;
constexpr std::size_t kNibbles = 2 * kBlock;
constexpr std::size_t kMinPin = 4;
constexpr std::size_t kMaxPin = 12;
constexpr std::size_t kMinPan = 13;
constexpr std::size_t kMaxPan = 19;
constexpr std::size_t kPanDigits = 12;

enum ErrorCode : std::int32_t {
    kUnknownFormat = 1,
    kKeyLength = 2,
    kPinLength = 3,
    kPinNotDigits = 4,
    kBlockLength = 5,
    kPanLength = 6,
    kPanNotDigits = 7,
    kRandomFailed = 8,
    kControlNibble = 9,
    kLengthNibble = 10,
    kPinNibble = 11,
    kFillNibble = 12,
};

using Nibbles = std::array<std::uint8_t, kNibbles>;

bool AllDigits(const std::string& text) {
    for (const char c : text) {
        if (c < '0' || c > '9') return false;
    }
    return true;
}

bool KnownFormat(TPinFormat format) {
    return format == Iso0Format || format == Iso1Format || format == Iso3Format;
}

bool UsesPan(TPinFormat format) { return format != Iso1Format; }

std::int32_t PanProblem(const std::string& pan) {
    if (pan.size() < kMinPan || pan.size() > kMaxPan) return kPanLength;
    if (!AllDigits(pan)) return kPanNotDigits;
    return 0;
}

// 0 0 0 0 and the 12 digits before the check digit.
Nibbles PanField(const std::string& pan) {
    Nibbles field{};
    const std::size_t first = pan.size() - 1 - kPanDigits;
    for (std::size_t i = 0; i < kPanDigits; ++i) {
        field[4 + i] = static_cast<std::uint8_t>(pan[first + i] - '0');
    }
    return field;
}

void XorInto(Nibbles& target, const Nibbles& other) {
    for (std::size_t i = 0; i < kNibbles; ++i) target[i] ^= other[i];
}

void Pack(const Nibbles& nibbles, std::uint8_t* bytes) {
    for (std::size_t i = 0; i < kBlock; ++i) {
        bytes[i] = static_cast<std::uint8_t>(nibbles[2 * i] << 4 | nibbles[2 * i + 1]);
    }
}

void Unpack(const std::uint8_t* bytes, Nibbles& nibbles) {
    for (std::size_t i = 0; i < kBlock; ++i) {
        nibbles[2 * i] = bytes[i] >> 4;
        nibbles[2 * i + 1] = bytes[i] & 0x0F;
    }
}

bool FillAllowed(TPinFormat format, std::uint8_t nibble) {
    if (format == Iso0Format) return nibble == 0xF;
    if (format == Iso3Format) return nibble >= 0xA;
    return true;
}

// Random fill nibbles from first on: 0..F for format 1, A..F for format 3
// (a random byte's low three bits, 0..5 taken and 6, 7 drawn again, so that
// the six values are equally likely). Format 0 fills with F.
bool Fill(TPinFormat format, const TRandomSource& random, Nibbles& nibbles, std::size_t first) {
    if (format == Iso0Format) {
        for (std::size_t i = first; i < kNibbles; ++i) nibbles[i] = 0xF;
        return true;
    }
    std::array<std::uint8_t, kNibbles> pool{};
    std::size_t used = pool.size();
    bool ok = true;
    for (std::size_t i = first; i < kNibbles && ok;) {
        if (used == pool.size()) {
            ok = random(pool.data(), pool.size());
            used = 0;
            continue;
        }
        const std::uint8_t byte = pool[used++];
        if (format == Iso1Format) {
            nibbles[i++] = byte & 0x0F;
        } else if ((byte & 0x07) < 6) {
            nibbles[i++] = static_cast<std::uint8_t>(0xA + (byte & 0x07));
        }
    }
    SecureWipe(pool.data(), pool.size());
    return ok;
}

std::int32_t FieldProblem(TPinFormat format, const Nibbles& field) {
    if (field[0] != format) return kControlNibble;
    const std::size_t length = field[1];
    if (length < kMinPin || length > kMaxPin) return kLengthNibble;
    for (std::size_t i = 2; i < 2 + length; ++i) {
        if (field[i] > 9) return kPinNibble;
    }
    for (std::size_t i = 2 + length; i < kNibbles; ++i) {
        if (!FillAllowed(format, field[i])) return kFillNibble;
    }
    return 0;
}

}  // namespace

TPinBlock::TPinBlock(std::int32_t errorBase, TRandomSource random)
    : FErrorBase(errorBase), FRandom(std::move(random)) {}

std::int32_t TPinBlock::Build(TPinFormat format, std::string key, std::string pin, std::string pan,
                              std::string& block) const {
    WipeOnExit wipeKey(key);
    WipeOnExit wipePin(pin);
    if (!KnownFormat(format)) return ErrorNumber(FErrorBase, kUnknownFormat);
    if (key.size() != kDoubleKeyLength) return ErrorNumber(FErrorBase, kKeyLength);
    if (pin.size() < kMinPin || pin.size() > kMaxPin) return ErrorNumber(FErrorBase, kPinLength);
    if (!AllDigits(pin)) return ErrorNumber(FErrorBase, kPinNotDigits);
    if (UsesPan(format)) {
        if (const std::int32_t problem = PanProblem(pan)) return ErrorNumber(FErrorBase, problem);
    }

    Nibbles field{};
    WipeOnExit wipeField(field);  // it holds the PIN
    field[0] = format;
    field[1] = static_cast<std::uint8_t>(pin.size());
    for (std::size_t i = 0; i < pin.size(); ++i) {
        field[2 + i] = static_cast<std::uint8_t>(pin[i] - '0');
    }
    if (!Fill(format, FRandom, field, 2 + pin.size()))
        return ErrorNumber(FErrorBase, kRandomFailed);
    if (UsesPan(format)) XorInto(field, PanField(pan));

    std::array<std::uint8_t, kBlock> bytes{};
    Pack(field, bytes.data());
    TripleDesBlock(key).Encipher(bytes.data());
    block.assign(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    return 0;
}

std::int32_t TPinBlock::Open(TPinFormat format, std::string key, std::string block, std::string pan,
                             std::string& pin) const {
    WipeOnExit wipeKey(key);
    if (!KnownFormat(format)) return ErrorNumber(FErrorBase, kUnknownFormat);
    if (key.size() != kDoubleKeyLength) return ErrorNumber(FErrorBase, kKeyLength);
    if (block.size() != kBlock) return ErrorNumber(FErrorBase, kBlockLength);
    if (UsesPan(format)) {
        if (const std::int32_t problem = PanProblem(pan)) return ErrorNumber(FErrorBase, problem);
    }

    std::array<std::uint8_t, kBlock> bytes{};
    for (std::size_t i = 0; i < kBlock; ++i) bytes[i] = static_cast<std::uint8_t>(block[i]);
    TripleDesBlock(key).Decipher(bytes.data());
    Nibbles field{};
    WipeOnExit wipeField(field);  // it holds the PIN
    Unpack(bytes.data(), field);
    SecureWipe(bytes.data(), bytes.size());
    if (UsesPan(format)) XorInto(field, PanField(pan));
    if (const std::int32_t problem = FieldProblem(format, field))
        return ErrorNumber(FErrorBase, problem);

    std::string digits;
    for (std::size_t i = 0; i < field[1]; ++i) digits += static_cast<char>('0' + field[2 + i]);
    SecureWipe(pin);
    pin = std::move(digits);
    return 0;
}

std::int32_t TPinBlock::Fields(TPinFormat format, std::string key, std::string block,
                               std::string pan, std::string& pinField,
                               std::string& panField) const {
    WipeOnExit wipeKey(key);
    if (!KnownFormat(format)) return ErrorNumber(FErrorBase, kUnknownFormat);
    if (key.size() != kDoubleKeyLength) return ErrorNumber(FErrorBase, kKeyLength);
    if (block.size() != kBlock) return ErrorNumber(FErrorBase, kBlockLength);
    if (UsesPan(format)) {
        if (const std::int32_t problem = PanProblem(pan)) return ErrorNumber(FErrorBase, problem);
    }

    std::array<std::uint8_t, kBlock> bytes{};
    for (std::size_t i = 0; i < kBlock; ++i) bytes[i] = static_cast<std::uint8_t>(block[i]);
    TripleDesBlock(key).Decipher(bytes.data());
    Nibbles field{};
    WipeOnExit wipeField(field);  // it holds the PIN
    Unpack(bytes.data(), field);
    const Nibbles panNibbles = UsesPan(format) ? PanField(pan) : Nibbles{};
    XorInto(field, panNibbles);
    Pack(field, bytes.data());
    SecureWipe(pinField);
    pinField.assign(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    SecureWipe(bytes.data(), bytes.size());
    Pack(panNibbles, bytes.data());
    panField.assign(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    return 0;
}

std::string TPinBlock::ErrorText(std::int32_t errorNumber) const {
    switch (ErrorCodeOf(errorNumber, FErrorBase)) {
        case kUnknownFormat:
            return "unknown PIN block format (0, 1 or 3)";
        case kKeyLength:
            return "key is not 16 bytes";
        case kPinLength:
            return "PIN is not 4 to 12 digits long";
        case kPinNotDigits:
            return "PIN holds a character that is not a digit";
        case kBlockLength:
            return "PIN block is not 8 bytes";
        case kPanLength:
            return "PAN is not 13 to 19 digits long";
        case kPanNotDigits:
            return "PAN holds a character that is not a digit";
        case kRandomFailed:
            return "no random bytes for the fill";
        case kControlNibble:
            return "control nibble is not the format's (wrong key, PAN or format?)";
        case kLengthNibble:
            return "PIN length nibble outside 4..12 (wrong key or PAN?)";
        case kPinNibble:
            return "a PIN nibble is not a decimal digit (wrong key or PAN?)";
        case kFillNibble:
            return "a fill nibble is not allowed by the format (wrong key or PAN?)";
        default:
            return "";
    }
}

}  // namespace keymint
