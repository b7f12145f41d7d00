// SPDX-License-Identifier: Apache-2.0
#include "payment/PinBlock.h"

#include <array>
#include <utility>

#include "cipher/SecureWipe.h"
#include "codecs/UTHHexUtilities.h"
#include "payment/ErrorNumber.h"

namespace keymint {
namespace {

// Turns a PIN and PAN into an enciphered PIN block and back, working on the clear fields as one
// nibble per byte and packing them into bytes just for the cipher. The calls that take a key make
// a cipher from it; for Build and Open they then hand over to the overload that does the work.
// Building checks the arguments, lays out control, length, digits and fill, mixes in the PAN field
// and enciphers; opening runs this backwards and checks the recovered field before any digit
// leaves. The helpers return bare codes with 0 for success, and the methods add the error base.
// Out-arguments are written last, after the final check.
constexpr std::size_t kMaxNibbles = 32;
constexpr std::size_t kMinPin = 4;
constexpr std::size_t kMaxPin = 12;
constexpr std::size_t kMinPan = 13;
// Lower than for the other formats, as format 4 puts the whole PAN in its field and codes its
// length as size less 12, which must not go below zero.
constexpr std::size_t kMinPanFormat4 = 12;
constexpr std::size_t kMaxPan = 19;
constexpr std::size_t kPanDigits = 12;
// Format 4: the PIN half of the field ends at nibble 15, the random half
// fills nibbles 16..31.
constexpr std::size_t kFormat4RandomStart = 16;

// Nibbles of a field; the first Count() of the 32 are used.
struct Nibbles {
    // Starts as zeros, which lets XorPanField write a plain PAN field into a fresh object as well
    // as mix one into a PIN field.
    std::array<std::uint8_t, kMaxNibbles> n{};
    std::size_t count = 0;

    explicit Nibbles(std::size_t nibbleCount) : count(nibbleCount) {}
    // Holds the PIN: wiped on every way out.
    ~Nibbles() { SecureWipe(n.data(), n.size()); }
    // Not copyable, so helpers take it by reference and the PIN digits stay in one array.
    Nibbles(const Nibbles&) = delete;
    Nibbles& operator=(const Nibbles&) = delete;
    std::uint8_t& operator[](std::size_t i) { return n[i]; }
    std::uint8_t operator[](std::size_t i) const { return n[i]; }
};

// Gives the cipher and Pack the string's own buffer to change in place; the pointer holds until
// the string is resized or assigned.
std::uint8_t* Bytes(std::string& s) { return reinterpret_cast<std::uint8_t*>(s.data()); }

bool KnownFormat(TPinFormat format) {
    return format == Iso0Format || format == Iso1Format || format == Iso3Format ||
           format == Iso4Format;
}

bool UsesPan(TPinFormat format) { return format != Iso1Format; }

KeyType KeyTypeOf(TPinFormat format) { return format == Iso4Format ? KeyType::Aes : KeyType::Tdes; }

// 8 bytes for Triple-DES and 16 for AES, so a field of twice that many nibbles is 16 or 32 long
// and fits kMaxNibbles.
std::size_t BlockSizeOf(TPinFormat format) {
    return CipherBlockSize(format == Iso4Format ? KeyType::Aes : KeyType::Tdes);
}

// XorPanField relies on this check: it subtracts from the PAN's size and takes '0' from each
// character without looking. Length is tested before content, so a PAN wrong in both ways reports
// its length.
std::int32_t PanProblem(TPinFormat format, const std::string& pan) {
    const std::size_t shortest = format == Iso4Format ? kMinPanFormat4 : kMinPan;
    if (pan.size() < shortest || pan.size() > kMaxPan)
        return format == Iso4Format ? kPinBlockPanLength4 : kPinBlockPanLength;
    if (!AllDigits(pan)) return kPinBlockPanNotDigits;
    return 0;
}

// Formats 0 and 3: 0 0 0 0 and the 12 digits before the check digit.
// Format 4: M (the PAN length less 12), every digit, then zeros.
void XorPanField(TPinFormat format, const std::string& pan, Nibbles& field) {
    if (format == Iso4Format) {
        // A 16-digit PAN gives 4 and the longest, 19 digits, gives 7. Its digits then take nibbles
        // 1 to 19 at most, well inside the 32.
        field[0] ^= static_cast<std::uint8_t>(pan.size() - kPanDigits);
        for (std::size_t i = 0; i < pan.size(); ++i) {
            field[1 + i] ^= static_cast<std::uint8_t>(pan[i] - '0');
        }
        return;
    }
    // For a 16-digit PAN this is 3, so the digits at 3 to 14 are taken and the check digit at 15
    // is left out. The shortest PAN, 13 digits, gives 0; a shorter one would wrap round.
    const std::size_t first = pan.size() - 1 - kPanDigits;
    for (std::size_t i = 0; i < kPanDigits; ++i) {
        // Starting at nibble 4 leaves the control nibble, the length and the first two PIN digits
        // as they are, so in formats 0 and 3 a wrong PAN cannot disturb those four.
        field[4 + i] ^= static_cast<std::uint8_t>(pan[first + i] - '0');
    }
}

void Pack(const Nibbles& nibbles, std::uint8_t* bytes) {
    for (std::size_t i = 0; i < nibbles.count / 2; ++i) {
        // The even nibble is the high half: 1 and 2 become 0x12. Both values must be below 16, or
        // the low one would spill into the high half.
        bytes[i] = static_cast<std::uint8_t>(nibbles[2 * i] << 4 | nibbles[2 * i + 1]);
    }
}

void Unpack(const std::uint8_t* bytes, Nibbles& nibbles) {
    for (std::size_t i = 0; i < nibbles.count / 2; ++i) {
        nibbles[2 * i] = bytes[i] >> 4;
        nibbles[2 * i + 1] = bytes[i] & 0x0F;
    }
}

// Where the PIN part of the field ends: format 4 keeps its random half apart.
std::size_t PinPartEnd(TPinFormat format, const Nibbles& field) {
    return format == Iso4Format ? kFormat4RandomStart : field.count;
}

// Expects the nibble with the PAN already removed; in formats 0 and 3 the fill is XORed with PAN
// digits inside the clear block.
bool FillAllowed(TPinFormat format, std::uint8_t nibble) {
    if (format == Iso0Format) return nibble == 0xF;
    if (format == Iso3Format) return nibble >= 0xA;
    if (format == Iso4Format) return nibble == 0xA;
    return true;
}

// Random fill nibbles from first to end: 0..F for format 1, A..F for format
// 3 (a random byte's low three bits, 0..5 taken and 6, 7 drawn again, so that
// the six values are equally likely).
bool RandomFill(TPinFormat format, const TRandomSource& random, Nibbles& nibbles, std::size_t first,
                std::size_t end) {
    std::array<std::uint8_t, kMaxNibbles> pool{};
    // Starts as if the pool were used up, so the first pass through the loop draws bytes.
    std::size_t used = pool.size();
    bool ok = true;
    for (std::size_t i = first; i < end && ok;) {
        if (used == pool.size()) {
            // The loop goes back to its condition after a draw, so a failed one ends it before any
            // pool byte is used. Rejected bytes in format 3 can use up the pool and bring a
            // further draw.
            ok = random(pool.data(), pool.size());
            used = 0;
            continue;
        }
        const std::uint8_t byte = pool[used++];
        // Sixteen values fit four bits evenly, so format 1 takes every byte.
        if (format != Iso3Format) {
            nibbles[i++] = byte & 0x0F;
        } else if ((byte & 0x07) < 6) {
            // Low bits 5 give 0xF. Low bits 6 or 7 match no branch: the byte is spent, i stays
            // where it is and the next byte is tried.
            nibbles[i++] = static_cast<std::uint8_t>(0xA + (byte & 0x07));
        }
    }
    SecureWipe(pool.data(), pool.size());
    return ok;
}

// Format 4's random half: 8 whole random bytes, high nibble first.
bool RandomBytesFill(const TRandomSource& random, Nibbles& nibbles, std::size_t first) {
    std::array<std::uint8_t, kMaxNibbles / 2> bytes{};
    // From nibble 16 of 32 this is 8 bytes, half of the array above.
    const std::size_t size = (nibbles.count - first) / 2;
    // On failure the random half keeps its zeros; the false result makes Build stop before it
    // enciphers the field.
    const bool ok = random(bytes.data(), size);
    for (std::size_t i = 0; ok && i < size; ++i) {
        nibbles[first + 2 * i] = bytes[i] >> 4;
        nibbles[first + 2 * i + 1] = bytes[i] & 0x0F;
    }
    SecureWipe(bytes.data(), bytes.size());
    return ok;
}

// The fill after the PIN: F (format 0), A then 8 random bytes (format 4), or
// random nibbles (formats 1 and 3).
bool Fill(TPinFormat format, const TRandomSource& random, Nibbles& nibbles, std::size_t first) {
    if (format == Iso0Format || format == Iso4Format) {
        const std::uint8_t fill = format == Iso0Format ? 0xF : 0xA;
        // With a 4-digit PIN the fill starts at nibble 6. Format 4 then sets nibbles 6 to 15 and
        // format 0 does the same up to its field's end, also 15.
        for (std::size_t i = first; i < PinPartEnd(format, nibbles); ++i) nibbles[i] = fill;
        // Format 0 returns here without touching the random source, so it works even where that
        // source would fail.
        return format == Iso0Format || RandomBytesFill(random, nibbles, kFormat4RandomStart);
    }
    return RandomFill(format, random, nibbles, first, nibbles.count);
}

// The order matters: the length nibble is checked before it serves as a loop bound. Its largest
// value, 12, ends the PIN at nibble 13, inside both field sizes. The first broken rule is the one
// reported.
std::int32_t FieldProblem(TPinFormat format, const Nibbles& field) {
    if (field[0] != format) return kPinBlockControlNibble;
    const std::size_t length = field[1];
    if (length < kMinPin || length > kMaxPin) return kPinBlockLengthNibble;
    for (std::size_t i = 2; i < 2 + length; ++i) {
        if (field[i] > 9) return kPinBlockPinNibble;
    }
    for (std::size_t i = 2 + length; i < PinPartEnd(format, field); ++i) {
        if (!FillAllowed(format, field[i])) return kPinBlockFillNibble;
    }
    return 0;
}

// Compares block sizes alone, so the caller answers for the cipher being of the right kind.
bool CipherFits(TPinFormat format, const BlockCipher& cipher) {
    return cipher.BlockSize() == BlockSizeOf(format);
}

void Xor(std::uint8_t* target, const std::uint8_t* other, std::size_t size) {
    for (std::size_t i = 0; i < size; ++i) target[i] ^= other[i];
}

// A block to open: its length, then the PAN where the format takes one.
std::int32_t BlockAndPanProblem(TPinFormat format, const std::string& block,
                                const std::string& pan) {
    if (block.size() != BlockSizeOf(format))
        return format == Iso4Format ? kPinBlockBlockLength4 : kPinBlockBlockLength;
    return UsesPan(format) ? PanProblem(format, pan) : 0;
}

}  // namespace

TPinBlock::TPinBlock(std::int32_t errorBase, TRandomSource random)
    : FErrorBase(errorBase), FRandom(std::move(random)) {}

std::int32_t TPinBlock::Build(TPinFormat format, std::string key, std::string pin, std::string pan,
                              std::string& block) const {
    // The arguments are taken by value, so the wiping covers this call's own copies; the caller's
    // strings remain the caller's to clear.
    WipeOnExit wipeKey(key);
    WipeOnExit wipePin(pin);
    // Must come before KeyTypeOf, which treats every value but format 4 as Triple-DES and would
    // accept an unknown format.
    if (!KnownFormat(format)) return ErrorNumber(FErrorBase, kPinBlockUnknownFormat);
    auto cipher = MakeBlockCipher(KeyTypeOf(format), key);
    if (cipher == nullptr) return ErrorNumber(FErrorBase, kPinBlockKeyLength);
    return Build(format, *cipher, std::move(pin), std::move(pan), block);
}

std::int32_t TPinBlock::Open(TPinFormat format, std::string key, std::string block, std::string pan,
                             std::string& pin) const {
    WipeOnExit wipeKey(key);
    if (!KnownFormat(format)) return ErrorNumber(FErrorBase, kPinBlockUnknownFormat);
    auto cipher = MakeBlockCipher(KeyTypeOf(format), key);
    if (cipher == nullptr) return ErrorNumber(FErrorBase, kPinBlockKeyLength);
    return Open(format, *cipher, std::move(block), std::move(pan), pin);
}

std::int32_t TPinBlock::Build(TPinFormat format, BlockCipher& cipher, std::string pin,
                              std::string pan, std::string& block) const {
    WipeOnExit wipePin(pin);
    if (!KnownFormat(format)) return ErrorNumber(FErrorBase, kPinBlockUnknownFormat);
    if (!CipherFits(format, cipher)) return ErrorNumber(FErrorBase, kPinBlockKeyLength);
    if (pin.size() < kMinPin || pin.size() > kMaxPin)
        return ErrorNumber(FErrorBase, kPinBlockPinLength);
    if (!AllDigits(pin)) return ErrorNumber(FErrorBase, kPinBlockPinNotDigits);
    if (UsesPan(format)) {
        if (const std::int32_t problem = PanProblem(format, pan))
            return ErrorNumber(FErrorBase, problem);
    }

    const std::size_t size = BlockSizeOf(format);
    Nibbles field(2 * size);
    // With PIN 1234 in format 0 the field becomes 041234FFFFFFFFFF. If the 12 PAN digits are
    // 000123456789, the XOR further down makes it 041234FEDCBA9876, which is then enciphered.
    field[0] = format;
    field[1] = static_cast<std::uint8_t>(pin.size());
    for (std::size_t i = 0; i < pin.size(); ++i) {
        field[2 + i] = static_cast<std::uint8_t>(pin[i] - '0');
    }
    // Fill comes before the PAN is mixed in, because the PAN field is XORed over fill as well as
    // digits.
    if (!Fill(format, FRandom, field, 2 + pin.size()))
        return ErrorNumber(FErrorBase, kPinBlockRandomFailed);

    std::string bytes(size, '\0');
    // The buffer holds the clear field until the cipher has run over it.
    WipeOnExit wipeBytes(bytes);
    if (format == Iso4Format) {
        // E(E(PIN field) XOR PAN field)
        Pack(field, Bytes(bytes));
        // The first pass hides the PIN field before the PAN touches it. This is why a wrong PAN on
        // opening spoils the entire field and not just single nibbles.
        cipher.Encipher(Bytes(bytes));
        Nibbles panField(2 * size);
        XorPanField(format, pan, panField);
        std::string panBytes(size, '\0');
        Pack(panField, Bytes(panBytes));
        Xor(Bytes(bytes), Bytes(panBytes), size);
    } else {
        if (UsesPan(format)) XorPanField(format, pan, field);
        Pack(field, Bytes(bytes));
    }
    // The second pass for format 4 and the single pass for the others.
    cipher.Encipher(Bytes(bytes));
    block.assign(bytes);
    return 0;
}

std::int32_t TPinBlock::BuildField(std::uint8_t control, std::string pin,
                                   std::string& field) const {
    WipeOnExit wipePin(pin);
    if (pin.size() < kMinPin || pin.size() > kMaxPin)
        return ErrorNumber(FErrorBase, kPinBlockPinLength);
    if (!AllDigits(pin)) return ErrorNumber(FErrorBase, kPinBlockPinNotDigits);
    const std::size_t size = CipherBlockSize(KeyType::Tdes);
    Nibbles nibbles(2 * size);
    // Keeps the low four bits, so a control of 0x12 counts as 2; the upper bits are dropped
    // without an error. Control 2 with PIN 1234 gives 241234FFFFFFFFFF.
    nibbles[0] = control & 0x0FU;
    nibbles[1] = static_cast<std::uint8_t>(pin.size());
    for (std::size_t i = 0; i < pin.size(); ++i)
        nibbles[2 + i] = static_cast<std::uint8_t>(pin[i] - '0');
    for (std::size_t i = 2 + pin.size(); i < nibbles.count; ++i) nibbles[i] = 0xF;
    std::string bytes(size, '\0');
    Pack(nibbles, Bytes(bytes));
    // The swap hands over the clear field without another copy and leaves the caller's former
    // contents in bytes, which the next line wipes.
    field.swap(bytes);
    SecureWipe(bytes);
    return 0;
}

std::int32_t TPinBlock::Open(TPinFormat format, BlockCipher& cipher, std::string block,
                             std::string pan, std::string& pin) const {
    if (!KnownFormat(format)) return ErrorNumber(FErrorBase, kPinBlockUnknownFormat);
    if (!CipherFits(format, cipher)) return ErrorNumber(FErrorBase, kPinBlockKeyLength);
    if (const std::int32_t problem = BlockAndPanProblem(format, block, pan))
        return ErrorNumber(FErrorBase, problem);
    const std::size_t size = BlockSizeOf(format);

    std::string bytes = block;
    WipeOnExit wipeBytes(bytes);
    // Undoes the last pass of Build. For format 4 this gives the enciphered PIN field XOR the PAN
    // field, still unreadable, so the PAN must come off before the second pass.
    cipher.Decipher(Bytes(bytes));
    Nibbles field(2 * size);
    if (format == Iso4Format) {
        // D(D(block) XOR PAN field)
        Nibbles panField(2 * size);
        XorPanField(format, pan, panField);
        std::string panBytes(size, '\0');
        Pack(panField, Bytes(panBytes));
        Xor(Bytes(bytes), Bytes(panBytes), size);
        cipher.Decipher(Bytes(bytes));
        Unpack(Bytes(bytes), field);
    } else {
        Unpack(Bytes(bytes), field);
        // Removed before the checks, since FieldProblem expects real digits and fill.
        if (UsesPan(format)) XorPanField(format, pan, field);
    }
    if (const std::int32_t problem = FieldProblem(format, field))
        return ErrorNumber(FErrorBase, problem);

    std::string digits;
    // The length nibble has passed its check, so at most 12 digits are read, each 0 to 9.
    for (std::size_t i = 0; i < field[1]; ++i) digits += static_cast<char>('0' + field[2 + i]);
    // Clears what the caller's string held before the new PIN replaces it; by now no error can
    // follow.
    SecureWipe(pin);
    pin = std::move(digits);
    return 0;
}

std::int32_t TPinBlock::Fields(TPinFormat format, std::string key, std::string block,
                               std::string pan, std::string& pinField,
                               std::string& panField) const {
    WipeOnExit wipeKey(key);
    if (!KnownFormat(format)) return ErrorNumber(FErrorBase, kPinBlockUnknownFormat);
    auto cipher = MakeBlockCipher(KeyTypeOf(format), key);
    if (cipher == nullptr) return ErrorNumber(FErrorBase, kPinBlockKeyLength);
    if (const std::int32_t problem = BlockAndPanProblem(format, block, pan))
        return ErrorNumber(FErrorBase, problem);
    const std::size_t size = BlockSizeOf(format);

    Nibbles panNibbles(2 * size);
    // Format 1 leaves the nibbles at zero, so the XOR below changes nothing and panField comes
    // back as zero bytes.
    if (UsesPan(format)) XorPanField(format, pan, panNibbles);
    std::string panBytes(size, '\0');
    Pack(panNibbles, Bytes(panBytes));
    std::string bytes = block;
    WipeOnExit wipeBytes(bytes);  // it becomes the PIN field
    cipher->Decipher(Bytes(bytes));
    // One XOR serves all formats: for 8-byte blocks it finishes the PIN field, and for format 4 it
    // sits between the two passes. No field check follows, so a wrong key yields a meaningless
    // field and still returns 0.
    Xor(Bytes(bytes), Bytes(panBytes), size);
    if (format == Iso4Format) cipher->Decipher(Bytes(bytes));
    SecureWipe(pinField);
    pinField.assign(bytes);
    panField = panBytes;
    return 0;
}

// The texts are fixed and carry no PIN or PAN digits. Those for codes 9 to 12 suggest causes,
// because a field that breaks a rule after deciphering does not tell which argument was wrong.
std::string TPinBlock::ErrorText(std::int32_t errorNumber) const {
    switch (ErrorCodeOf(errorNumber, FErrorBase)) {
        case kPinBlockUnknownFormat:
            return "unknown PIN block format (0, 1, 3 or 4)";
        case kPinBlockKeyLength:
            return "key does not fit the format (formats 0, 1 and 3 take a Triple-DES key of 16 "
                   "or 24 bytes, format 4 an AES key of 16, 24 or 32 bytes)";
        case kPinBlockPinLength:
            return "PIN is not 4 to 12 digits long";
        case kPinBlockPinNotDigits:
            return "PIN holds a character that is not a digit";
        case kPinBlockBlockLength:
            return "PIN block is not 8 bytes";
        case kPinBlockBlockLength4:
            return "PIN block is not 16 bytes (format 4)";
        case kPinBlockPanLength:
            return "PAN is not 13 to 19 digits long";
        case kPinBlockPanLength4:
            return "PAN is not 12 to 19 digits long (format 4)";
        case kPinBlockPanNotDigits:
            return "PAN holds a character that is not a digit";
        case kPinBlockRandomFailed:
            return "no random bytes for the fill";
        case kPinBlockControlNibble:
            return "control nibble is not the format's (wrong key, PAN or format?)";
        case kPinBlockLengthNibble:
            return "PIN length nibble outside 4..12 (wrong key or PAN?)";
        case kPinBlockPinNibble:
            return "a PIN nibble is not a decimal digit (wrong key or PAN?)";
        case kPinBlockFillNibble:
            return "a fill nibble is not allowed by the format (wrong key or PAN?)";
        default:
            return "";
    }
}

}  // namespace keymint
