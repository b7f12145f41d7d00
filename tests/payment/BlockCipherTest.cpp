// SPDX-License-Identifier: Apache-2.0
#include <gtest/gtest.h>

#include <algorithm>

#include "codecs/UTHHexUtilities.h"
#include "payment/BlockCipher.h"
#include "payment/BlockModes.h"
#include "tests/support/SourceName.h"

namespace keymint {
namespace {

// Checks the block ciphers and the ECB and CBC modes against published answers, against each other
// and against input they must refuse. A cipher is made from a key type and key bytes, then handed
// to the mode functions, which work on whole blocks. The known answers run twice, once on the
// cipher itself and once through a wrapper that forwards single blocks. The remaining tests cover
// which key lengths fit which type, how a type is chosen or named, and the exceptions for bad
// lengths.
std::string Hex(const std::string& bytes) { return BytesToHex(bytes); }
std::string Bytes(const char* hex) { return HexToBytes(hex); }

// Uses EXPECT because ASSERT cannot be used in a function that returns a value. A failure
// therefore still returns null, and callers must assert on the pointer before they use it.
std::unique_ptr<BlockCipher> Cipher(KeyType type, const std::string& key) {
    auto cipher = MakeBlockCipher(type, key);
    EXPECT_NE(cipher, nullptr) << KeyTypeName(type) << ", " << key.size() << " bytes";
    return cipher;
}

// Hides a cipher's own whole-run path, so that the modes go block by block.
class BlockByBlock final : public BlockCipher {
public:
    // Keeps a reference and does not own the cipher, so the wrapped cipher must outlive this
    // object.
    explicit BlockByBlock(BlockCipher& inner) : FInner(inner) {}
    std::size_t BlockSize() const override { return FInner.BlockSize(); }
    // Overrides just the block size and the two single-block calls. Overriding a whole-run method
    // here as well would defeat the comparison.
    void Encipher(std::uint8_t* block) override { FInner.Encipher(block); }
    void Decipher(std::uint8_t* block) override { FInner.Decipher(block); }

private:
    BlockCipher& FInner;
};

// One row of the table below. Key, vector, plain text and cipher text are hex, in which spaces may
// separate blocks; an empty vector also selects the mode that the test runs.
struct KnownAnswer {
    const char* source;
    KeyType type;
    const char* key;
    const char* iv;  // empty: ECB
    const char* plain;
    const char* cipher;
};

// clang-format off
const KnownAnswer kKnownAnswers[] = {
    // FIPS 197, Appendix C.1 to C.3 (one block each).
    {"FIPS 197 C.1 AES-128", KeyType::Aes, "000102030405060708090a0b0c0d0e0f", "",
     "00112233445566778899aabbccddeeff", "69c4e0d86a7b0430d8cdb78070b4c55a"},
    {"FIPS 197 C.2 AES-192", KeyType::Aes, "000102030405060708090a0b0c0d0e0f1011121314151617", "",
     "00112233445566778899aabbccddeeff", "dda97ca4864cdfe06eaf70a0ec0d7191"},
    {"FIPS 197 C.3 AES-256", KeyType::Aes,
     "000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f", "",
     "00112233445566778899aabbccddeeff", "8ea2b7ca516745bfeafc49904b496089"},
    // NIST SP 800-38A, F.2.1/F.2.2, F.2.3/F.2.4, F.2.5/F.2.6 (four blocks each).
    {"SP 800-38A F.2.1 CBC-AES128", KeyType::Aes, "2b7e151628aed2a6abf7158809cf4f3c",
     "000102030405060708090a0b0c0d0e0f",
     "6bc1bee22e409f96e93d7e117393172a ae2d8a571e03ac9c9eb76fac45af8e51"
     "30c81c46a35ce411e5fbc1191a0a52ef f69f2445df4f9b17ad2b417be66c3710",
     "7649abac8119b246cee98e9b12e9197d 5086cb9b507219ee95db113a917678b2"
     "73bed6b8e3c1743b7116e69e22229516 3ff1caa1681fac09120eca307586e1a7"},
    {"SP 800-38A F.2.3 CBC-AES192", KeyType::Aes,
     "8e73b0f7da0e6452c810f32b809079e562f8ead2522c6b7b", "000102030405060708090a0b0c0d0e0f",
     "6bc1bee22e409f96e93d7e117393172a ae2d8a571e03ac9c9eb76fac45af8e51"
     "30c81c46a35ce411e5fbc1191a0a52ef f69f2445df4f9b17ad2b417be66c3710",
     "4f021db243bc633d7178183a9fa071e8 b4d9ada9ad7dedf4e5e738763f69145a"
     "571b242012fb7ae07fa9baac3df102e0 08b0e27988598881d920a9e64f5615cd"},
    {"SP 800-38A F.2.5 CBC-AES256", KeyType::Aes,
     "603deb1015ca71be2b73aef0857d77811f352c073b6108d72d9810a30914dff4",
     "000102030405060708090a0b0c0d0e0f",
     "6bc1bee22e409f96e93d7e117393172a ae2d8a571e03ac9c9eb76fac45af8e51"
     "30c81c46a35ce411e5fbc1191a0a52ef f69f2445df4f9b17ad2b417be66c3710",
     "f58c4c04d6e5f1ba779eabfb5f7bfbd6 9cfc4e967edb808d679f777bc6702c7d"
     "39f23369a9d9bacfa530e26304231461 b2eb05e2c39be9fcda6c19078c6a9d1b"},
    // Single DES of the zero block under the usual test key: its first three
    // bytes are the check value D5 D4 4F that the key check value tests use.
    {"DES zero block, key 0123456789ABCDEF", KeyType::Des, "0123456789ABCDEF", "",
     "0000000000000000", "D5D44FF720683D0D"},
};
// clang-format on

class BlockCipherKnownAnswer : public ::testing::TestWithParam<KnownAnswer> {};

// Both directions, through the cipher's own whole-run path and block by
// block, and one block in place.
TEST_P(BlockCipherKnownAnswer, EncryptsAndDecrypts) {
    const KnownAnswer& v = GetParam();
    SCOPED_TRACE(v.source);
    const std::string key = Bytes(v.key);
    const std::string iv = Bytes(v.iv);
    const std::string plain = Bytes(v.plain);
    auto cipher = Cipher(v.type, key);
    ASSERT_NE(cipher, nullptr);
    // Declared after the cipher it refers to, so it is destroyed first.
    BlockByBlock slow(*cipher);
    // The cast gives both list entries the same pointer type, without which the list's element
    // type could not be deduced.
    for (BlockCipher* c : {cipher.get(), static_cast<BlockCipher*>(&slow)}) {
        const bool ecb = iv.empty();
        const std::string out = ecb ? EncryptEcb(*c, plain) : EncryptCbc(*c, iv, plain);
        EXPECT_EQ(Hex(out), Hex(Bytes(v.cipher)));
        // Decrypts the output just produced, using the same path that encrypted it.
        EXPECT_EQ(Hex(ecb ? DecryptEcb(*c, out) : DecryptCbc(*c, iv, out)), Hex(plain));
    }
    // Works on a copy, since Encipher and Decipher overwrite the block they are given. Four-block
    // rows use just their first block here: 16 of 64 bytes.
    std::string block = plain.substr(0, cipher->BlockSize());
    auto* bytes = reinterpret_cast<std::uint8_t*>(block.data());
    cipher->Encipher(bytes);
    cipher->Decipher(bytes);
    EXPECT_EQ(block, plain.substr(0, cipher->BlockSize()));
}

// GoogleTest allows just letters, digits and underscores in these names and needs them to be
// unique, so the source text, with its spaces and dots, cannot be used as it stands.
INSTANTIATE_TEST_SUITE_P(Published, BlockCipherKnownAnswer, ::testing::ValuesIn(kKnownAnswers),
                         [](const auto& info) { return testing::SourceName(info.param.source); });

// The degenerate keys that tie the variants together: K1 K2 K1 is the
// two-key form, and K K K is single DES.
TEST(TripleDes, DegenerateKeysMatchTheShorterForms) {
    // Triple-DES encrypts with the first key, decrypts with the second and encrypts with the
    // third. With K1 K2 K1 this is what the 16-byte key means; with three equal keys the first two
    // steps cancel and one DES encryption is left.
    const std::string k1 = Bytes("0123456789ABCDEF");
    const std::string k2 = Bytes("FEDCBA9876543210");
    const std::string data = Bytes("4E6F772069732074 68652074696D6520");
    auto three = Cipher(KeyType::Tdes, k1 + k2 + k1);
    auto two = Cipher(KeyType::Tdes, k1 + k2);
    auto same = Cipher(KeyType::Tdes, k1 + k1 + k1);
    auto des = Cipher(KeyType::Des, k1);
    // Stops here if a cipher is missing, because the lines below dereference the four pointers.
    ASSERT_TRUE(three && two && same && des);
    EXPECT_EQ(Hex(EncryptEcb(*three, data)), Hex(EncryptEcb(*two, data)));
    EXPECT_EQ(Hex(EncryptEcb(*same, data)), Hex(EncryptEcb(*des, data)));
}

// Tries lengths 0 to 40 for each type, so the lengths next to the fitting ones are covered too:
// for Tdes 16 and 24 must work, while 15, 17 and 32 must give null.
TEST(MakeBlockCipher, TakesExactlyTheLengthsOfEachType) {
    const struct {
        KeyType type;
        std::size_t blockSize;
        std::vector<std::size_t> fitting;
    } kTypes[] = {
        {KeyType::Des, 8, {8}},
        {KeyType::Tdes, 8, {16, 24}},
        {KeyType::Aes, 16, {16, 24, 32}},
    };
    for (const auto& t : kTypes) {
        for (std::size_t length = 0; length <= 40; ++length) {
            const bool fits =
                std::find(t.fitting.begin(), t.fitting.end(), length) != t.fitting.end();
            auto cipher = MakeBlockCipher(t.type, std::string(length, '\x5A'));
            EXPECT_EQ(cipher != nullptr, fits) << KeyTypeName(t.type) << " " << length;
            // The length check and the factory must agree, so that a caller can test a length
            // before making a cipher.
            EXPECT_EQ(KeyLengthFits(t.type, length), fits);
            if (cipher) {
                EXPECT_EQ(cipher->BlockSize(), t.blockSize);
            }
        }
    }
}

// Lengths 16 and 24 fit both Tdes and Aes, and the default for them is Tdes. Aes is the default
// just for 32, which no other type takes. A length that fits no type returns false.
TEST(MakeBlockCipher, DefaultTypeFollowsTheLength) {
    const struct {
        std::size_t length;
        bool known;
        KeyType type;
    } kCases[] = {{8, true, KeyType::Des},   {16, true, KeyType::Tdes}, {24, true, KeyType::Tdes},
                  {32, true, KeyType::Aes},  {0, false, KeyType::Des},  {12, false, KeyType::Des},
                  {15, false, KeyType::Des}, {48, false, KeyType::Des}};
    for (const auto& c : kCases) {
        KeyType type = KeyType::Des;
        EXPECT_EQ(DefaultKeyType(c.length, type), c.known) << c.length;
        EXPECT_EQ(type, c.type) << c.length;
    }
    // Each type's name must lead back to that type, so a new type needs its name known in both
    // directions.
    for (const KeyType t : {KeyType::Des, KeyType::Tdes, KeyType::Aes}) {
        KeyType back = KeyType::Des;
        ASSERT_TRUE(KeyTypeFromName(KeyTypeName(t), back));
        EXPECT_EQ(back, t);
    }
    // Names must match exactly, including case. Starting from Aes shows that the refused "3des"
    // did not write Tdes into the output.
    KeyType untouched = KeyType::Aes;
    EXPECT_FALSE(KeyTypeFromName("AES", untouched));
    EXPECT_FALSE(KeyTypeFromName("3des", untouched));
    EXPECT_EQ(untouched, KeyType::Aes);
}

// Bad lengths throw instead of being padded or cut. Eight bytes are half an AES block and twelve
// are one and a half DES blocks.
TEST(BlockModes, RefuseWhatIsNotWholeBlocksOrAnIvOfOneBlock) {
    auto aes = Cipher(KeyType::Aes, std::string(16, '\x01'));
    auto tdes = Cipher(KeyType::Tdes, std::string(24, '\x01'));
    ASSERT_TRUE(aes && tdes);
    EXPECT_THROW(EncryptEcb(*aes, std::string(8, '\0')), std::invalid_argument);
    EXPECT_THROW(DecryptEcb(*tdes, std::string(12, '\0')), std::invalid_argument);
    // The data is one whole block here and in the next check, so the vector's length alone causes
    // the exception: 8 bytes for AES, then 16 for Triple-DES.
    EXPECT_THROW(EncryptCbc(*aes, std::string(8, '\0'), std::string(16, '\0')),
                 std::invalid_argument);
    EXPECT_THROW(DecryptCbc(*tdes, std::string(16, '\0'), std::string(8, '\0')),
                 std::invalid_argument);
    // Empty data counts as zero whole blocks and gives empty output, not an exception.
    EXPECT_EQ(EncryptCbc(*aes, std::string(16, '\0'), ""), "");
}

}  // namespace
}  // namespace keymint
