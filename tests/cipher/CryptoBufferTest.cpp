// SPDX-License-Identifier: Apache-2.0
#include <gtest/gtest.h>

#include <functional>
#include <new>
#include <random>
#include <set>
#include <stdexcept>
#include <string>

#include "cipher/Cryptcon.h"
#include "tests/cipher/CipherTestSupport.h"
#include "tests/cipher/DesOracle.h"
#include "tests/support/RandomBytes.h"

namespace keymint {
namespace {

using testing::ByteRun;
using testing::Hex;
using testing::ModeName;
using testing::OpenSslDes;
using testing::ProbeDES;
using testing::ZeroFill;

// FIPS 81 examples over "Now is the time for all ", through the byte-area
// source in all three modes.
TEST(CryptoKnownAnswer, Fips81ExamplesInEveryMode) {
    struct Case {
        TCipherMode mode;
        const char* cipher;
    };
    const Case cases[] = {
        {ECBMode, "3FA40E8A984D4815 6A271787AB8883F9 893D51EC4B563B53"},
        {CBCMode, "E5C7CDDE872BF27C 43E934008C389C0F 683788499A7C05F6"},
        {CFBMode, "F3096249C7F46E51 A69E839B1A92F784 03467133898EA622"},
    };
    const std::string plain = "Now is the time for all ";
    for (const Case& c : cases) {
        SCOPED_TRACE(ModeName(c.mode));
        ProbeDES des;
        des.SetKey(Hex("0123456789ABCDEF"));
        des.SetIVector(Hex("1234567890ABCDEF"));
        des.SetCipherMode(c.mode);
        EXPECT_EQ(ByteRun(des, plain, true).output, Hex(c.cipher));
        EXPECT_EQ(ByteRun(des, Hex(c.cipher), false).output, plain);
    }
}

class CryptoChaining : public ::testing::Test {
protected:
    void Configure(ProbeDES& des, TCipherMode mode) const {
        des.SetKey(FKey);
        des.SetIVector(FIv);
        des.SetCipherMode(mode);
    }

    std::mt19937 FRng{testing::RngStart()};
    const std::string FKey = Hex("133457799BBCDFF1");
    const std::string FIv = Hex("A1B2C3D4E5F60718");
    const std::string FData = testing::RandomBytes(FRng, 64);
};

// ECB and CBC fill the last block with zero bytes, in both directions:
// InputLength grows to whole blocks, FBuffer holds the zeros, exactly that
// many bytes are written, and the result is the cipher over the filled data.
TEST_F(CryptoChaining, ZeroFillToWholeBlocks) {
    for (TCipherMode mode : {ECBMode, CBCMode}) {
        for (bool encrypt : {true, false}) {
            for (std::size_t length = 0; length <= 17; ++length) {
                SCOPED_TRACE(std::string(ModeName(mode)) + (encrypt ? " encrypt " : " decrypt ") +
                             std::to_string(length));
                ProbeDES des;
                Configure(des, mode);
                const std::string data = FData.substr(0, length);
                const auto run = ByteRun(des, data, encrypt);
                const std::size_t filled = (length + 7) / 8 * 8;
                ASSERT_EQ(des.InputLength(), filled);
                for (std::size_t i = length; i < filled; ++i) ASSERT_EQ(des.Buffer()[i], 0);
                ASSERT_EQ(static_cast<unsigned char>(run.area[filled]), 0xEE);
                ASSERT_EQ(run.output, OpenSslDes(mode, FKey, FIv, ZeroFill(data), encrypt));
            }
        }
    }
}

// A CFB segment shorter than a block uses the first bytes of the key stream
// and writes no more than it was given.
TEST_F(CryptoChaining, CfbPartialSegmentWritesOnlyItsBytes) {
    ProbeDES des;
    Configure(des, CFBMode);
    const std::string plain = FData.substr(0, 13);
    const auto run = ByteRun(des, plain, true);
    ASSERT_EQ(des.InputLength(), 13);
    EXPECT_EQ(static_cast<unsigned char>(run.area[13]), 0xEE);

    ProbeDES keyStream;
    keyStream.SetKey(FKey);
    keyStream.SetupKey();
    const std::string stream = keyStream.EncipherOne(run.output.substr(0, 8));
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(run.output[8 + i], static_cast<char>(plain[8 + i] ^ stream[i])) << i;
}

// After 5 CFB bytes the register is IV bytes 5..7 followed by the 5 cipher
// bytes, in either direction, and a resumed run enciphers exactly that.
TEST_F(CryptoChaining, CfbPartialSegmentShiftsTheRegister) {
    ProbeDES encryptor;
    Configure(encryptor, CFBMode);
    const std::string cipher = ByteRun(encryptor, FData.substr(0, 5), true).output;
    const std::string expected = FIv.substr(5) + cipher;
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(encryptor.Feedback()), 8), expected);

    ProbeDES decryptor;
    Configure(decryptor, CFBMode);
    ASSERT_EQ(ByteRun(decryptor, cipher, false).output, FData.substr(0, 5));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(decryptor.Feedback()), 8), expected);

    const std::string next = FData.substr(5, 8);
    const std::string resumed = ByteRun(encryptor, next, true, true).output;
    ProbeDES keyStream;
    keyStream.SetKey(FKey);
    keyStream.SetupKey();
    const std::string stream = keyStream.EncipherOne(expected);
    for (int i = 0; i < 8; ++i) EXPECT_EQ(resumed[i], static_cast<char>(next[i] ^ stream[i])) << i;
}

// A chain cut at block boundaries and resumed equals one long run.
TEST_F(CryptoChaining, ResumedRunsContinueTheChain) {
    for (TCipherMode mode : {CBCMode, CFBMode}) {
        for (bool encrypt : {true, false}) {
            for (std::size_t cut : {8u, 16u, 56u}) {
                SCOPED_TRACE(std::string(ModeName(mode)) + (encrypt ? " encrypt" : " decrypt") +
                             " cut at " + std::to_string(cut));
                ProbeDES whole;
                Configure(whole, mode);
                const std::string oneRun = ByteRun(whole, FData, encrypt).output;

                ProbeDES pieces;
                Configure(pieces, mode);
                std::string twoRuns = ByteRun(pieces, FData.substr(0, cut), encrypt).output;
                twoRuns += ByteRun(pieces, FData.substr(cut), encrypt, true).output;
                EXPECT_EQ(twoRuns, oneRun);
            }
        }
    }
}

TEST_F(CryptoChaining, OnlyTheFirstBlockOfALongerIVectorCounts) {
    for (TCipherMode mode : {CBCMode, CFBMode}) {
        for (bool encrypt : {true, false}) {
            SCOPED_TRACE(std::string(ModeName(mode)) + (encrypt ? " encrypt" : " decrypt"));
            ProbeDES plainIv;
            Configure(plainIv, mode);
            ProbeDES longIv;
            Configure(longIv, mode);
            longIv.SetIVector(FIv + "and some more bytes");
            EXPECT_EQ(ByteRun(longIv, FData, encrypt).output,
                      ByteRun(plainIv, FData, encrypt).output);
        }
    }
}

// OutputData may be FBuffer itself, as in a file run: every routine reads
// what it needs of a block before it writes the block's output.
TEST_F(CryptoChaining, OutputIntoTheBufferItself) {
    const std::string data = FData.substr(0, 21);
    for (TCipherMode mode : {ECBMode, CBCMode, CFBMode}) {
        for (bool encrypt : {true, false}) {
            SCOPED_TRACE(std::string(ModeName(mode)) + (encrypt ? " encrypt" : " decrypt"));
            ProbeDES separate;
            Configure(separate, mode);
            const std::string expected = ByteRun(separate, data, encrypt).output;

            ProbeDES inPlace;
            Configure(inPlace, mode);
            inPlace.SetInputType(SourceByteArray);
            inPlace.InputData = testing::Bytes(data);
            inPlace.OutputData = inPlace.Buffer();
            inPlace.SetInputLength(static_cast<std::uint16_t>(data.size()));
            if (encrypt)
                inPlace.Encrypt(false);
            else
                inPlace.Decrypt(false);
            EXPECT_EQ(
                std::string(reinterpret_cast<const char*>(inPlace.Buffer()), inPlace.InputLength()),
                expected);
        }
    }
}

// An empty IVector is replaced by 8 printable characters ('!' to '}') from
// the system's random source, kept for the next run; objects made in the
// same instant get different vectors (a clock-seeded generator would not).
TEST_F(CryptoChaining, GeneratedIVectorIsPrintableKeptAndUnpredictable) {
    std::set<std::string> vectors;
    for (int i = 0; i < 32; ++i) {
        for (TCipherMode mode : {CBCMode, CFBMode}) {
            ProbeDES des;
            des.SetKey(FKey);
            des.SetCipherMode(mode);
            const std::string first = ByteRun(des, FData, true).output;
            const std::string iv = des.IVector();
            ASSERT_EQ(iv.size(), 8u);
            for (char c : iv) ASSERT_TRUE(c >= 33 && c <= 125) << int(c);
            ASSERT_EQ(first, OpenSslDes(mode, FKey, iv, FData, true));
            ASSERT_EQ(ByteRun(des, FData, true).output, first);
            ASSERT_EQ(des.IVector(), iv);
            vectors.insert(iv);
        }
    }
    EXPECT_EQ(vectors.size(), 64u);
}

// Every byte of the string counts, zero bytes included, and a string is
// decrypted just as it is encrypted.
TEST_F(CryptoChaining, StringSourceBothWaysWithZeroBytes) {
    const std::string text = std::string("ab\0cd\0\0efghijklmnopq", 20);
    for (TCipherMode mode : {ECBMode, CBCMode, CFBMode}) {
        SCOPED_TRACE(ModeName(mode));
        ProbeDES des;
        Configure(des, mode);
        std::string area(TCrypto::kBufferSize, '\xEE');
        des.SetInputType(SourceString);
        des.OutputData = testing::Bytes(area);

        des.SetInputString(text);
        des.Encrypt(false);
        const std::string cipher = area.substr(0, des.InputLength());
        const std::string filled = mode == CFBMode ? text : ZeroFill(text);
        EXPECT_EQ(cipher, OpenSslDes(mode, FKey, FIv, filled, true));

        des.SetInputString(cipher);
        des.Decrypt(false);
        EXPECT_EQ(area.substr(0, des.InputLength()), filled);
    }
}

TEST(CryptoLimits, AFullBufferIsAccepted) {
    const std::string data(TCrypto::kBufferSize, 'd');
    for (TCipherMode mode : {ECBMode, CBCMode, CFBMode}) {
        ProbeDES des;
        des.SetKey("8 bytes!");
        des.SetCipherMode(mode);
        EXPECT_EQ(ByteRun(des, data, true).output.size(), TCrypto::kBufferSize) << ModeName(mode);
    }
}

// Limits that would overrun the buffer, the register or the IVector are
// refused before the key is set up or a byte is copied: neither FBuffer nor
// the output area changes.
TEST(CryptoLimits, RefusedBeforeAnyCopy) {
    enum Expect { Length, Invalid, Logic };
    struct Case {
        const char* name;
        std::function<void(ProbeDES&)> configure;
        bool resume;
        Expect expect;
    };
    const auto mode = [](TCipherMode m, std::uint16_t length) {
        return [m, length](ProbeDES& des) {
            des.SetCipherMode(m);
            des.SetInputLength(length);
        };
    };
    const Case cases[] = {
        {"ECB 4097 bytes", mode(ECBMode, 4097), false, Length},
        {"CBC 4097 bytes", mode(CBCMode, 4097), false, Length},
        {"CFB 4097 bytes", mode(CFBMode, 4097), false, Length},
        {"ECB 65535 bytes", mode(ECBMode, 65535), false, Length},
        {"string of 4097 bytes in CFB",
         [](ProbeDES& des) {
             des.SetCipherMode(CFBMode);
             des.SetInputType(SourceString);
             des.SetInputString(std::string(4097, 's'));
         },
         false, Length},
        {"CBC IVector of 7 bytes",
         [](ProbeDES& des) {
             des.SetCipherMode(CBCMode);
             des.SetIVector("7 bytes");
         },
         false, Invalid},
        {"CFB IVector of 1 byte",
         [](ProbeDES& des) {
             des.SetCipherMode(CFBMode);
             des.SetIVector("1");
         },
         false, Invalid},
        {"key of 7 bytes", [](ProbeDES& des) { des.SetKey("7 bytes"); }, false, Invalid},
        {"empty key", [](ProbeDES& des) { des.SetKey(""); }, false, Invalid},
        {"no OutputData", [](ProbeDES& des) { des.OutputData = nullptr; }, false, Invalid},
        {"no InputData", [](ProbeDES& des) { des.InputData = nullptr; }, false, Invalid},
        {"resumed CBC on a new object", mode(CBCMode, 8), true, Logic},
        {"resumed CFB after an ECB run",
         [](ProbeDES& des) {
             des.SetCipherMode(ECBMode);
             des.SetInputLength(8);
             des.Encrypt(false);
             std::memset(des.Buffer(), 0, 8);
             des.SetCipherMode(CFBMode);
         },
         true, Logic},
    };
    for (const Case& c : cases) {
        for (bool encrypt : {true, false}) {
            SCOPED_TRACE(std::string(c.name) + (encrypt ? " encrypt" : " decrypt"));
            ProbeDES des;
            std::string input(TCrypto::kBufferSize + 1, 'i');
            std::string output(TCrypto::kBufferSize + 8, 'o');
            des.SetKey("8 bytes!");
            des.SetIVector("8 bytes!");
            des.SetInputType(SourceByteArray);
            des.InputData = testing::Bytes(input);
            des.OutputData = testing::Bytes(output);
            des.SetInputLength(16);
            c.configure(des);
            output.assign(TCrypto::kBufferSize + 8, 'o');

            Expect got = Logic;
            bool thrown = false;
            try {
                if (encrypt)
                    des.Encrypt(c.resume);
                else
                    des.Decrypt(c.resume);
            } catch (const std::length_error& e) {
                thrown = true;
                got = Length;
                EXPECT_NE(std::string(e.what()).find("4096"), std::string::npos) << e.what();
            } catch (const std::invalid_argument&) {
                thrown = true;
                got = Invalid;
            } catch (const std::logic_error&) {
                thrown = true;
                got = Logic;
            }
            ASSERT_TRUE(thrown);
            EXPECT_EQ(got, c.expect);
            EXPECT_EQ(output, std::string(TCrypto::kBufferSize + 8, 'o'));
            for (std::size_t i = 0; i < TCrypto::kBufferSize; ++i)
                ASSERT_EQ(des.Buffer()[i], 0) << "FBuffer byte " << i;
        }
    }
}

// Any cipher on the engine, not only DES: when it dies, the engine's own
// buffer, block and copy of the key, and the input string, hold no trace of
// the run. The object is built in storage of the test's, so that its bytes
// can be read after the destructor has run.
class XorCipher : public TCrypto {
public:
    XorCipher() : TCrypto(4, nullptr) {}
    void SetupKey() override {}

protected:
    void EncipherBlock() override { Mix(); }
    void DecipherBlock() override { Mix(); }

private:
    void Mix() {
        for (int i = 0; i < 4; ++i) FBlock[i] ^= static_cast<std::uint8_t>(FKey[i % FKey.size()]);
    }
};

TEST(CryptoLifetime, TheEngineWipesItsOwnBuffersWhenACipherDies) {
    alignas(XorCipher) unsigned char storage[sizeof(XorCipher)];
    const std::string plain = "PLAINTEXT!!!";
    std::string output(plain.size(), '\0');
    auto* cipher = new (storage) XorCipher;
    cipher->SetKey("key");
    cipher->SetIVector("ivec");
    cipher->SetCipherMode(CBCMode);
    cipher->SetInputType(SourceString);
    cipher->SetInputString(plain);
    cipher->OutputData = testing::Bytes(output);
    cipher->Encrypt(false);
    cipher->~XorCipher();

    const std::string left(reinterpret_cast<const char*>(storage), sizeof storage);
    for (const std::string& trace : {plain.substr(0, 4), plain.substr(4, 4), plain.substr(8, 4),
                                     output.substr(8, 4), std::string("key")}) {
        EXPECT_EQ(left.find(trace), std::string::npos) << BytesToHex(trace);
    }
}

}  // namespace
}  // namespace keymint
