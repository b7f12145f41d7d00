// SPDX-License-Identifier: Apache-2.0
#include "payment/keyblock/KeyBlock.h"

#include <algorithm>
#include <cstdint>

#include "cipher/SecureWipe.h"
#include "codecs/TextFaults.h"
#include "codecs/UTHHexUtilities.h"
#include "payment/BlockCipher.h"
#include "payment/BlockModes.h"
#include "payment/Cmac.h"
#include "payment/KeyCheckValue.h"
#include "payment/keyblock/KeyBlockTables.h"

namespace keymint {

namespace {

// Packs a key into a key block under a protection key (KBPK) and takes it out again. WrapKeyBlock
// checks the request, completes the optional blocks, fixes the total length and builds the clear
// data (a 2-byte bit length, the key, random padding); SealKeyBlock then encrypts it and adds the
// MAC. UnwrapKeyBlock goes the other way and reads the key length only after the MAC has verified.
// Both derive an encryption and a MAC key from the KBPK with MakeBindingKeys, which needs version
// and KBPK length checked by CheckKbpk before. The version's binding decides whether the MAC
// covers the encrypted or the clear data.
constexpr std::size_t kMaxOptionalBlocks = 99;
// The key length field has 16 bits.
constexpr std::size_t kMaxKeyBytes = 0xFFFF / 8;

// The encryption and the MAC key of one block, wiped when done.
struct BindingKeys {
    std::string encryption;
    std::string authentication;
    KeyType type = KeyType::Tdes;
    ~BindingKeys() {
        SecureWipe(encryption);
        SecureWipe(authentication);
    }
};

// The result is key material as well; BindingKeys, which takes it, wipes it.
std::string XorEvery(const std::string& key, char mask) {
    std::string out = key;
    for (char& c : out) c = static_cast<char>(c ^ mask);
    return out;
}

// NIST SP 800-108 counter mode, CMAC as the PRF: 8 bytes of derivation
// data per round, as the key block standard lays them out.
std::string DeriveKey(KeyType type, const std::string& kbpk, std::uint8_t usage) {
    std::uint8_t algorithm = 0;
    // The code tells the cipher and the key length apart: 0 and 1 for TDES with 16 and 24 bytes,
    // 2, 3 and 4 for AES with 16, 24 and 32.
    if (type == KeyType::Tdes) algorithm = kbpk.size() == 16 ? 0 : 1;
    if (type == KeyType::Aes) algorithm = kbpk.size() == 16 ? 2 : kbpk.size() == 24 ? 3 : 4;
    const std::size_t bits = kbpk.size() * 8;
    auto cipher = MakeBlockCipher(type, kbpk);
    std::string derived;
    // A round yields one cipher block. A 24-byte TDES key takes three rounds of 8; a 24-byte AES
    // key takes two of 16, and the resize below cuts the 32 bytes to 24. The counter makes the
    // rounds differ.
    for (std::uint8_t counter = 1; derived.size() < kbpk.size(); ++counter) {
        const char data[8] = {static_cast<char>(counter),
                              0,
                              static_cast<char>(usage),
                              0,
                              0,
                              static_cast<char>(algorithm),
                              static_cast<char>(bits >> 8),
                              static_cast<char>(bits & 0xFF)};
        std::string round = Cmac(*cipher, std::string(data, sizeof data));
        derived += round;
        SecureWipe(round);
    }
    derived.resize(kbpk.size());
    return derived;
}

// The version has been checked, and the KBPK's length against it.
void MakeBindingKeys(const KeyBlockVersionFacts& facts, const std::string& kbpk,
                     BindingKeys& keys) {
    // Only the type is wanted here; the result can go unread because the length was checked
    // before.
    KeyBlockKbpkType(facts, kbpk.size(), keys.type);
    if (facts.binding == KeyBlockBinding::Variant) {
        // Two masks give two different keys from one KBPK: a key byte 89 becomes CC for encryption
        // and C4 for the MAC.
        keys.encryption = XorEvery(kbpk, 0x45);
        keys.authentication = XorEvery(kbpk, 0x4D);
        return;
    }
    // The two derivations differ in the usage byte alone, 0 for encryption and 1 for the MAC;
    // SealKeyBlock and UnwrapKeyBlock both rely on this split.
    keys.encryption = DeriveKey(keys.type, kbpk, 0);
    keys.authentication = DeriveKey(keys.type, kbpk, 1);
}

// ISO 9797-1 algorithm 1 with padding method 1, the first 4 bytes.
std::string VariantMac(BlockCipher& cipher, const std::string& message) {
    std::string padded = message;
    const std::size_t block = cipher.BlockSize();
    // Rounds up to whole blocks with zeros: 125 bytes become 128 with a block of 8, and 128 stay
    // 128. The message must not be empty, or there would be no last block to take the MAC from.
    padded.resize((padded.size() + block - 1) / block * block, '\0');
    const std::string chain = EncryptCbc(cipher, std::string(block, '\0'), padded);
    return chain.substr(chain.size() - block, 4);
}

bool SameBytes(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    // The differences are gathered over the full length with no early exit, so the time taken does
    // not tell where the first wrong byte stands.
    unsigned char difference = 0;
    for (std::size_t i = 0; i < a.size(); ++i)
        difference |= static_cast<unsigned char>(a[i] ^ b[i]);
    return difference == 0;
}

std::string CompactHex(const std::string& bytes) {
    std::string text = BytesToHex(bytes);
    std::erase(text, ' ');
    return text;
}

// By the type's own method (zeros, cmac for AES), length bytes of it; 0
// for the method's standard length.
KeyBlockCheckValue CheckValueOf(KeyType type, const std::string& key, std::size_t length) {
    const KcvMethod method = DefaultKcvMethod(type);
    std::string value;
    // A key that does not fit its type gives an empty value and not an error; CompleteOptional
    // tests for that.
    if (!KeyCheckValue(type, method, key, length == 0 ? KcvStandardLength(method) : length, value))
        return {};
    return {method, value};
}

// Written as ranges and not with std::isalnum, so the locale plays no part and bytes above 7F are
// simply refused.
bool IsAsciiAlphanumeric(char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

bool Alphanumeric(const std::string& text, std::size_t length) {
    if (text.size() != length) return false;
    for (const char c : text) {
        if (!IsAsciiAlphanumeric(c)) return false;
    }
    return true;
}

// The longest key of an algorithm, for the default mask; 0 for none.
std::size_t LongestKey(char algorithm) {
    // Keys of one algorithm get data of one length, which hides how long the key is: for 'T', 16
    // and 24 bytes both fill 2 + 24 bytes, 32 after rounding to blocks of 8.
    switch (algorithm) {
        case 'T':
            return 24;
        case 'D':
            return 8;
        case 'A':
            return 32;
        default:
            return 0;
    }
}

KeyBlockFault CheckFields(const KeyBlockWrapRequest& request, std::string& problem) {
    const KeyBlockHeader& h = request.header;
    // Runs before CheckKbpk when wrapping, so an unknown version is reported there as
    // FieldInvalid, while unwrapping reports it as UnknownVersion.
    if (KeyBlockVersionOf(h.version) == nullptr) {
        problem =
            "version: " + ShownText(std::string(1, h.version)) + " is not " + KeyBlockVersionList();
        return KeyBlockFault::FieldInvalid;
    }
    const struct {
        const char* name;
        std::string value;
        std::size_t length;
    } fields[] = {
        {"key usage", h.usage, 2},
        {"algorithm", std::string(1, h.algorithm), 1},
        {"mode of use", std::string(1, h.mode), 1},
        {"key version", h.keyVersion, 2},
        {"exportability", std::string(1, h.exportability), 1},
    };
    for (const auto& field : fields) {
        if (!Alphanumeric(field.value, field.length)) {
            problem = std::string(field.name) + ": " + QuotedText(field.value, '"') + " is not " +
                      (field.length == 1 ? "one letter or digit" : "two letters or digits");
            return KeyBlockFault::FieldInvalid;
        }
    }
    // The upper limit is 8191 bytes: 65528 bits still fit the 16-bit length field, one byte more
    // would not.
    if (request.key.empty() || request.key.size() > kMaxKeyBytes) {
        problem = "key: " + std::to_string(request.key.size()) + " bytes; a key block holds 1 to " +
                  std::to_string(kMaxKeyBytes);
        return KeyBlockFault::FieldInvalid;
    }
    return KeyBlockFault::None;
}

KeyBlockFault CheckOptional(const KeyBlockWrapRequest& request, std::string& problem) {
    for (const auto& optional : request.header.optionalBlocks) {
        const std::string& id = optional.id;
        // Set by PrintableAscii to the place of the first bad character, counted from 0; the
        // message counts from 1.
        std::size_t bad = 0;
        if (!Alphanumeric(id, 2)) {
            problem = "optional block " + QuotedText(id, '"') + ": an ID is two letters or digits";
        } else if (id == "PB") {
            // The size of the padding depends on the finished header, so a block given by the
            // caller is refused and CompleteOptional makes it.
            problem = "optional block PB: wrap adds the padding block itself when needed";
        } else if ((id == "KC" && request.addKeyCheckValue) ||
                   (id == "KP" && request.addKbpkCheckValue)) {
            // The same ID would otherwise stand in the header twice, once from the caller and once
            // computed.
            problem = "optional block " + id + ": given as a value and asked to be computed";
        } else if (!PrintableAscii(optional.data, bad)) {
            problem = "optional block " + id + ": character " + std::to_string(bad + 1) +
                      " of its value is not printable ASCII";
        } else {
            // Only a block without fault gets here; every other branch has set problem and falls
            // through to the return.
            continue;
        }
        return KeyBlockFault::OptionalInvalid;
    }
    return KeyBlockFault::None;
}

KeyBlockOptional CheckValueBlock(const char* id, const KeyBlockCheckValue& checkValue) {
    // Two digits for the method come first, then the value: A1B2C3 by the zeros method is written
    // "00A1B2C3", by CMAC it would begin with "01". The last 0 leaves the length in its short
    // form.
    return {id, (checkValue.method == KcvMethod::Cmac ? "01" : "00") + CompactHex(checkValue.value),
            0};
}

// The optional blocks as written: the caller's, KC, KP, then PB when the
// header must reach whole cipher blocks (its shortest form is 4 characters).
KeyBlockFault CompleteOptional(const KeyBlockWrapRequest& request, const std::string& kbpk,
                               std::size_t cipherBlock, KeyBlockHeader& header,
                               std::string& problem) {
    for (auto& optional : header.optionalBlocks) {
        // The short length is two hex digits and ends at 255 (FF). A longer block gets an extended
        // length of four digits, unless the caller has already chosen a form.
        if (optional.Size() > 255 && optional.extendedDigits == 0) optional.extendedDigits = 4;
    }
    if (request.addKeyCheckValue) {
        // Computed from the clear key, so it must come before sealing; the block is part of the
        // header text that the MAC covers.
        const KeyBlockCheckValue kcv = KeyBlockKeyCheckValue(header.algorithm, request.key, 0);
        if (kcv.value.empty()) {
            problem = "KC: a key of algorithm " + std::string(1, header.algorithm) + " and " +
                      std::to_string(request.key.size()) +
                      " bytes has no check value (T, D or A keys of a fitting length have)";
            return KeyBlockFault::NoCheckValue;
        }
        header.optionalBlocks.push_back(CheckValueBlock("KC", kcv));
    }
    // WrapKeyBlock has already matched the KBPK to the version, so its type is found here.
    if (request.addKbpkCheckValue)
        header.optionalBlocks.push_back(
            CheckValueBlock("KP", KeyBlockKbpkCheckValue(header.version, kbpk, 0)));
    // Must come after KC and KP, as they change the size. With a cipher block of 8, a header of 26
    // needs 6 more: PB with two zeros. A header of 30 needs 2, less than the 4 characters of ID
    // and length, so a whole block is added: PB with six zeros, 40 in all.
    if (header.Size() % cipherBlock != 0) {
        std::size_t pad = cipherBlock - header.Size() % cipherBlock;
        if (pad < 4) pad += cipherBlock;
        header.optionalBlocks.push_back({"PB", std::string(pad - 4, '0'), 0});
    }
    // Counted at the end because KC, KP and PB take places too: 99 blocks from the caller fit only
    // when none of these is added.
    if (header.optionalBlocks.size() > kMaxOptionalBlocks) {
        problem = "optional blocks: " + std::to_string(header.optionalBlocks.size()) +
                  ", more than the 99 a header can count";
        return KeyBlockFault::OptionalInvalid;
    }
    return KeyBlockFault::None;
}

}  // namespace

// The other members may outlive their use; only key holds clear key bytes, so it is wiped with
// each object that goes.
KeyBlockUnwrapped::~KeyBlockUnwrapped() { SecureWipe(key); }

KeyBlockWrapRequest::~KeyBlockWrapRequest() { SecureWipe(key); }

// length 0 asks for the standard length. An algorithm other than T, D or A gives an empty value,
// which unwrapping accepts and only a requested KC block treats as a fault.
KeyBlockCheckValue KeyBlockKeyCheckValue(char algorithm, const std::string& key,
                                         std::size_t length) {
    switch (algorithm) {
        case 'T':
            return CheckValueOf(KeyType::Tdes, key, length);
        case 'D':
            return CheckValueOf(KeyType::Des, key, length);
        case 'A':
            return CheckValueOf(KeyType::Aes, key, length);
        default:
            return {};
    }
}

KeyBlockCheckValue KeyBlockKbpkCheckValue(char version, const std::string& kbpk,
                                          std::size_t length) {
    KeyType type = KeyType::Tdes;
    // An unknown version or a KBPK length that does not fit it gives an empty check value, with no
    // message.
    if (!KeyBlockKbpkType(version, kbpk.size(), type)) return {};
    return CheckValueOf(type, kbpk, length);
}

bool KeyBlockKbpkType(char version, std::size_t kbpkLength, KeyType& type) {
    const KeyBlockVersionFacts* facts = KeyBlockVersionOf(version);
    return facts != nullptr && KeyBlockKbpkType(*facts, kbpkLength, type);
}

KeyBlockFault CheckKbpk(char version, std::size_t kbpkLength, std::string& problem) {
    const KeyBlockVersionFacts* facts = KeyBlockVersionOf(version);
    if (facts == nullptr) {
        problem =
            "version " + ShownText(std::string(1, version)) + " is not " + KeyBlockVersionList();
        return KeyBlockFault::UnknownVersion;
    }
    // The lookup needs somewhere to write; only whether a type was found matters here.
    KeyType type = KeyType::Tdes;
    if (KeyBlockKbpkType(*facts, kbpkLength, type)) {
        problem.clear();
        return KeyBlockFault::None;
    }
    problem = std::string("version ") + facts->code + " needs " + facts->kbpkText + "; " +
              facts->otherKbpk + " (this KBPK has " + std::to_string(kbpkLength) + " bytes)";
    return KeyBlockFault::KbpkUnfit;
}

std::string SealKeyBlock(const std::string& headerText, const std::string& clearKeyData,
                         const std::string& kbpk) {
    // Nothing is checked here: the header must begin with a known version, the KBPK must fit it
    // and the clear data must fill whole cipher blocks. WrapKeyBlock sees to all three.
    const KeyBlockVersionFacts& facts = *KeyBlockVersionOf(headerText[0]);
    BindingKeys keys;
    MakeBindingKeys(facts, kbpk, keys);
    auto encryption = MakeBlockCipher(keys.type, keys.encryption);
    auto authentication = MakeBlockCipher(keys.type, keys.authentication);
    std::string encrypted, mac;
    if (facts.binding == KeyBlockBinding::Variant) {
        // Encryption comes first here, chained from the first 8 characters of the header, and the
        // MAC then covers the header and the encrypted data.
        encrypted = EncryptCbc(*encryption, headerText.substr(0, 8), clearKeyData);
        mac = VariantMac(*authentication, headerText + encrypted);
    } else {
        std::string message = headerText + clearKeyData;
        // The reverse order: the MAC covers the clear data and then starts the CBC chain, so it
        // has to exist before the encryption. A change in header, key or padding therefore changes
        // the encrypted data from its first block on.
        mac = Cmac(*authentication, message);
        SecureWipe(message);
        encrypted = EncryptCbc(*encryption, mac, clearKeyData);
    }
    return headerText + CompactHex(encrypted) + CompactHex(mac);
}

KeyBlockFault UnwrapKeyBlock(const std::string& block, const std::string& kbpk,
                             KeyBlockUnwrapped& result) {
    // The caller may pass a result used before; its old key must not outlive a call that fails.
    SecureWipe(result.key);
    result.checkValue = {};
    result.problem.clear();
    KeyBlockParts& parts = result.parts;
    KeyBlockFault fault = ReadKeyBlock(block, parts, result.problem);
    if (fault != KeyBlockFault::None) return fault;
    const char version = parts.header.version;
    // Has to come before the lookup below, which dereferences the version's facts without a test.
    fault = CheckKbpk(version, kbpk.size(), result.problem);
    if (fault != KeyBlockFault::None) return fault;

    const KeyBlockVersionFacts& facts = *KeyBlockVersionOf(version);
    BindingKeys keys;
    MakeBindingKeys(facts, kbpk, keys);
    auto encryption = MakeBlockCipher(keys.type, keys.encryption);
    auto authentication = MakeBlockCipher(keys.type, keys.authentication);
    std::string clear;
    // Declared after clear and so destroyed before it: the wipe runs on every return below, while
    // the string still exists.
    WipeOnExit wipeClear(clear);
    bool verified = false;
    if (facts.binding == KeyBlockBinding::Variant) {
        // The MAC covers the encrypted data, so it is tested first and nothing is decrypted when
        // it fails.
        verified =
            SameBytes(VariantMac(*authentication, parts.headerText + parts.keyData), parts.mac);
        if (verified) clear = DecryptCbc(*encryption, parts.headerText.substr(0, 8), parts.keyData);
    } else {
        // Here the MAC covers the clear data, so decryption has to come first. Until the
        // comparison succeeds, clear is unverified and none of it may reach the result.
        clear = DecryptCbc(*encryption, parts.mac, parts.keyData);
        std::string message = parts.headerText + clear;
        verified = SameBytes(Cmac(*authentication, message), parts.mac);
        SecureWipe(message);
    }
    if (!verified) {
        // A wrong KBPK and an altered block look the same here; the check value lets the user
        // compare the KBPK with the one expected.
        result.kbpkCheckValue = KeyBlockKbpkCheckValue(version, kbpk);
        const KeyBlockCheckValue& kbpkKcv = result.kbpkCheckValue;
        result.problem =
            "the MAC does not verify: either this is not the block's protection key "
            "(KBPK KCV " +
            BytesToHex(kbpkKcv.value) +
            (kbpkKcv.method == KcvMethod::Cmac ? std::string(" by ") + KcvMethodName(kbpkKcv.method)
                                               : "") +
            ") or the block was altered";
        return KeyBlockFault::MacMismatch;
    }
    // High byte first: 00 80 is 128 bits, a 16-byte key. The casts matter where char is signed,
    // since 80 would otherwise extend to a negative number and spoil the sum.
    const std::size_t bits = static_cast<std::size_t>(static_cast<unsigned char>(clear[0])) << 8 |
                             static_cast<unsigned char>(clear[1]);
    if (bits == 0 || bits % 8 != 0) {
        result.problem = "the key data gives a key length of " + std::to_string(bits) +
                         " bits, not a whole number of bytes";
        return KeyBlockFault::KeyLengthNotBits;
    }
    // A verified MAC does not show that the length fits the data; without this test substr would
    // quietly return a shorter key.
    if (bits / 8 > clear.size() - 2) {
        result.problem = "the key data gives a key length of " + std::to_string(bits) +
                         " bits, but holds only " + std::to_string(clear.size() - 2) +
                         " bytes after the length";
        return KeyBlockFault::KeyLengthPastData;
    }
    // What follows the key is padding and is dropped.
    result.key = clear.substr(2, bits / 8);
    result.checkValue = KeyBlockKeyCheckValue(parts.header.algorithm, result.key);
    result.kbpkCheckValue = KeyBlockKbpkCheckValue(version, kbpk);
    return KeyBlockFault::None;
}

KeyBlockFault VerifyKeyBlock(const std::string& block, const std::string& kbpk,
                             std::string& problem) {
    // A full unwrap, so a faulty key length fails too and not just the MAC. The key goes with
    // result, whose destructor wipes it.
    KeyBlockUnwrapped result;
    const KeyBlockFault fault = UnwrapKeyBlock(block, kbpk, result);
    problem = result.problem;
    return fault;
}

KeyBlockFault WrapKeyBlock(const KeyBlockWrapRequest& request, const std::string& kbpk,
                           KeyBlockWrapped& result, const TRandomSource& random) {
    result = {};
    KeyBlockFault fault = CheckFields(request, result.problem);
    if (fault == KeyBlockFault::None) fault = CheckOptional(request, result.problem);
    if (fault != KeyBlockFault::None) return fault;
    const std::size_t keyLength = request.key.size();
    if (request.maskLength != 0 && request.maskLength < keyLength) {
        result.problem = "mask length: " + std::to_string(request.maskLength) +
                         " bytes, shorter than the key's " + std::to_string(keyLength);
        return KeyBlockFault::MaskTooShort;
    }
    // A reference into result, so the caller finds the header as written, with the added blocks
    // and the length.
    KeyBlockHeader& header = result.header;
    header = request.header;
    // Whatever the caller's header holds in this field is replaced.
    header.reserved = "00";
    fault = CheckKbpk(header.version, kbpk.size(), result.problem);
    if (fault != KeyBlockFault::None) return fault;
    const KeyBlockVersionFacts& shape = *KeyBlockVersionOf(header.version);
    fault = CompleteOptional(request, kbpk, shape.cipherBlock, header, result.problem);
    if (fault != KeyBlockFault::None) return fault;

    std::size_t mask = request.maskLength;
    // An algorithm without a longest key falls back to the key's own length, and its block then
    // hides that length only up to the cipher block.
    if (mask == 0) mask = std::max(LongestKey(header.algorithm), keyLength);
    const std::size_t block = shape.cipherBlock;
    // The 2 is the length field. The cap keeps a huge mask from overflowing the sum; such a mask
    // still fails below, as even 8191 bytes make more than 16000 characters.
    const std::size_t dataLength = (2 + std::min(mask, kMaxKeyBytes) + block - 1) / block * block;
    // Data and MAC are written as hex, two characters a byte: a header of 16, 32 bytes of data and
    // a MAC of 8 give 16 + 64 + 16 = 96.
    header.length = header.Size() + 2 * dataLength + 2 * shape.macLength;
    if (header.length > kKeyBlockMaxLength || mask > kMaxKeyBytes) {
        result.problem = "the block would have " + std::to_string(header.length) +
                         " characters, more than the 9999 its length field can hold";
        return KeyBlockFault::BlockTooLong;
    }
    // Made at its full size at once; the key replaces as many bytes as it has, so the string does
    // not grow and leave a copy of the key behind.
    std::string clear(dataLength, '\0');
    WipeOnExit wipeClear(clear);
    clear[0] = static_cast<char>((keyLength * 8) >> 8);
    clear[1] = static_cast<char>((keyLength * 8) & 0xFF);
    clear.replace(2, keyLength, request.key);
    const std::size_t padding = dataLength - 2 - keyLength;
    // Random bytes fill what the key leaves free, so wrapping a key twice gives different blocks.
    // When the key fills the data exactly, the generator is not called.
    if (padding != 0 &&
        !random(reinterpret_cast<std::uint8_t*>(clear.data()) + 2 + keyLength, padding)) {
        result.problem = "the system's random generator gave no bytes for the padding";
        return KeyBlockFault::RandomFailed;
    }
    // The length must be set by now, since it is written into the header text that the MAC covers.
    result.block = SealKeyBlock(WriteKeyBlockHeader(header), clear, kbpk);
    return KeyBlockFault::None;
}

}  // namespace keymint
