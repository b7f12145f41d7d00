// SPDX-License-Identifier: Apache-2.0
// DUKPT of both schemes: the standards' examples, round trips of every
// operation, the refusals.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <set>

#include "codecs/UTHHexUtilities.h"
#include "payment/KeyCheckValue.h"
#include "payment/dukpt/Dukpt.h"
#include "tests/support/OpenSslOracle.h"

namespace keymint {
namespace {

// ANSI X9.24-1:2009 A.4.2 and the ANSI X9.24-3:2017 supplement.
const std::string kTdesBdk = "0123456789ABCDEF FEDCBA9876543210";
// The last 21 bits, the counter, are zero here; each test puts its own counter in through KsnWith.
// The spaces in these hex strings are for the reader, and HexToBytes takes them.
const std::string kTdesKsn = "FFFF9876543210E00000";
const std::string kAesBdk = "FEDCBA9876543210 F1F1F1F1F1F1F1F1";
const std::string kAesKsn = "1234567890123456 00000000";

// Returns a value, so it has to use EXPECT: gtest's ASSERT macros work in void functions alone.
// The counter is not checked here, so the Refusals test can pass 0 or 0x1FFFFF through to FromBdk.
Ksn KsnWith(const std::string& hex, std::uint32_t counter) {
    Ksn ksn;
    EXPECT_EQ(Ksn::Parse(HexToBytes(hex), ksn), DukptError::None);
    return ksn.WithCounter(counter);
}

// A TDukpt loaded from a BDK; the test fails on an error.
void Load(TDukpt& dukpt, const std::string& bdk, const std::string& ksn, std::uint32_t counter) {
    // A failed ASSERT leaves this helper but not the test that called it, which runs on and may
    // then report follow-up failures; the first message is the one to read.
    ASSERT_EQ(dukpt.FromBdk(HexToBytes(bdk), KsnWith(ksn, counter)), DukptError::None);
}

// Gives the key as BytesToHex writes it, in capitals with a space between bytes, so the expected
// strings in the tests must have the same form.
std::string Key(const TDukpt& dukpt, DukptUsage usage) {
    std::string key;
    EXPECT_EQ(dukpt.WorkingKey(usage, key), DukptError::None);
    return BytesToHex(key);
}

TEST(Dukpt, TripleDesStandardExample) {
    TDukpt dukpt;
    Load(dukpt, kTdesBdk, kTdesKsn, 1);
    EXPECT_EQ(BytesToHex(dukpt.InitialKey()), "6A C2 92 FA A1 31 5B 4D 85 8A B3 A3 D7 D5 93 3A");
    EXPECT_EQ(BytesToHex(dukpt.CounterKey()), "04 26 66 B4 91 84 CF A3 68 DE 96 28 D0 39 7B C9");
    std::string mac;
    // The message has 17 characters, which is no multiple of the 8-byte block, so the padding of
    // the last block counts in the result.
    ASSERT_EQ(dukpt.Mac(false, DukptMacAlgorithm::Retail, "4012345678909D987", 8, mac),
              DukptError::None);
    // Four bytes in spaced hex take 4 * 2 digits and 3 spaces, 11 characters: the first half of
    // the 8-byte MAC is compared.
    EXPECT_EQ(BytesToHex(mac).substr(0, 11), "9C CC 78 17");
    EXPECT_EQ(Key(dukpt, DukptUsage::DataRequest),
              "44 8D 3F 07 6D 83 04 03 6A 55 A3 D7 E0 05 5A 78");

    // Loads the same object a second time: the new counter must replace the transaction key of
    // counter 1 completely.
    Load(dukpt, kTdesBdk, kTdesKsn, 2);
    EXPECT_EQ(BytesToHex(dukpt.CounterKey()), "C4 65 51 CE F9 FD 24 B0 AA 9A D8 34 13 0D 3B C7");
}

// The example's PIN 1234 for PAN 4012345678909 (clear block
// 041274EDCBA9876F) at counters 1 to A and 10: 10 is where
// code that keeps the counter's low bits alone goes wrong.
TEST(Dukpt, TripleDesPinBlockSequence) {
    const struct {
        std::uint32_t counter;
        const char* block;
    } cases[] = {
        {0x01, "1B 9C 18 45 EB 99 3A 7A"}, {0x02, "10 A0 1C 8D 02 C6 91 07"},
        {0x03, "18 DC 07 B9 47 97 B4 66"}, {0x04, "0B C7 95 09 D5 64 5D F7"},
        {0x05, "5B C0 AF 22 AD 87 B3 27"}, {0x06, "A1 6D F7 0A E3 61 58 D8"},
        {0x07, "27 71 1C 16 CB 25 7F 8E"}, {0x08, "50 E5 55 47 A5 02 75 51"},
        {0x09, "53 6C F7 F6 78 AC FC 8D"}, {0x0A, "ED AB BA 23 22 18 33 FE"},
        {0x10, "D5 D9 63 85 59 EF 53 D6"},
    };
    for (const auto& c : cases) {
        TDukpt dukpt;
        Load(dukpt, kTdesBdk, kTdesKsn, c.counter);
        std::string block;
        // How the clear block comes about: the PIN field 041234FFFFFFFFFF XOR the PAN field
        // 0000401234567890, which is the PAN's 12 digits before the check digit, gives
        // 041274EDCBA9876F.
        ASSERT_EQ(dukpt.EncryptPin(0, "1234", "4012345678909", block), DukptError::None);
        EXPECT_EQ(BytesToHex(block), c.block) << "counter " << c.counter;
        std::string pin;
        // The PAN has to be the one used to encrypt, since format 0 takes it out of the block
        // again by XOR before the PIN can be read.
        ASSERT_EQ(dukpt.DecryptPin(0, block, "4012345678909", pin), DukptError::None);
        EXPECT_EQ(pin, "1234");
    }
}

// Every Triple-DES working key is the transaction key XOR its variant; the
// two data keys then encipher both halves with themselves (two-key
// Triple-DES ECB, checked with OpenSSL). A counter that takes all 10 of
// its steps, at the top of the range.
TEST(Dukpt, TripleDesVariantsAndTheDataKeysStep) {
    TDukpt dukpt;
    Load(dukpt, kTdesBdk, kTdesKsn, 0x1FF800);
    // Each variant has a single FF byte, at the same place in both halves, and the place sets the
    // usages apart. Counted from 0 it is byte 7 for the PIN, 6 and 4 for the MAC request and
    // response, 5 and 3 for the data request and response.
    const struct {
        DukptUsage usage;
        const char* variant;
        bool dataStep;
    } cases[] = {
        {DukptUsage::Pin, "00000000000000FF 00000000000000FF", false},
        {DukptUsage::MacRequest, "000000000000FF00 000000000000FF00", false},
        {DukptUsage::MacResponse, "00000000FF000000 00000000FF000000", false},
        {DukptUsage::DataRequest, "0000000000FF0000 0000000000FF0000", true},
        {DukptUsage::DataResponse, "000000FF00000000 000000FF00000000", true},
    };
    for (const auto& c : cases) {
        std::string expected = HexToBytes(c.variant);
        for (std::size_t i = 0; i < expected.size(); ++i) expected[i] ^= dukpt.CounterKey()[i];
        if (c.dataStep) {
            // The XORed key is both the key and the data. The result is assigned over it, so the
            // comparison below sees the key after this step. ECB takes no IV, hence the empty
            // string.
            expected = testing::OpenSslRun("DES-EDE-ECB", true, expected, "", expected);
        }
        EXPECT_EQ(Key(dukpt, c.usage), BytesToHex(expected)) << c.variant;
    }
    std::string key;
    // These two usages belong to AES DUKPT; under Triple-DES the call must return an error rather
    // than some other usage's key.
    EXPECT_EQ(dukpt.WorkingKey(DukptUsage::KeyEncryption, key), DukptError::UsageNotInScheme);
    EXPECT_EQ(dukpt.WorkingKey(DukptUsage::MacBoth, key), DukptError::UsageNotInScheme);
}

TEST(Dukpt, AesStandardExample) {
    TDukpt dukpt;
    Load(dukpt, kAesBdk, kAesKsn, 1);
    EXPECT_EQ(BytesToHex(dukpt.InitialKey()), "12 73 67 1E A2 6A C2 9A FA 4D 10 84 12 76 52 A1");
    EXPECT_EQ(BytesToHex(dukpt.CounterKey()), "4F 21 B5 65 BA D9 83 5E 11 2B 64 65 63 5E AE 44");
    EXPECT_EQ(Key(dukpt, DukptUsage::Pin), "AF 8C B1 33 A7 8F 8D C2 D1 35 9F 18 52 75 93 FB");

    // The supplement's format 4 block under that PIN key: PIN 1234, PAN
    // 4111111111111111, random fill 2F69ADDE2E9E7ACE.
    const std::string fill = HexToBytes("2F69ADDE2E9E7ACE");
    // The constructor takes the source of random bytes. This one hands out the fixed fill, which
    // makes the format 4 block repeatable, and returns false for any size but 8, so a request of
    // another length does not go unnoticed. It holds fill by reference, so fill must outlive
    // withFill.
    TDukpt withFill([&](std::uint8_t* data, std::size_t size) {
        if (size != fill.size()) return false;
        std::memcpy(data, fill.data(), size);
        return true;
    });
    // Same BDK, KSN and counter as dukpt above, so the block is made under the PIN key just
    // checked.
    Load(withFill, kAesBdk, kAesKsn, 1);
    EXPECT_EQ(withFill.DefaultPinFormat(), 4);
    std::string block, pin;
    ASSERT_EQ(withFill.EncryptPin(4, "1234", "4111111111111111", block), DukptError::None);
    EXPECT_EQ(BytesToHex(block), "A9 12 15 03 91 AB 65 A6 7E 52 88 3D 81 CE 2D 15");
    ASSERT_EQ(withFill.DecryptPin(4, block, "4111111111111111", pin), DukptError::None);
    EXPECT_EQ(pin, "1234");
}

// The working keys a BDK allows: none stronger than itself, two-key
// Triple-DES counted at 80 bits and three-key at 112.
TEST(Dukpt, AesWorkingKeyTypesNoStrongerThanTheBdk) {
    using T = DukptKeyType;
    // The order within each list matters: it is compared as a whole with WorkingKeyTypes(), and
    // its last entry is taken as the type expected right after loading. A 16-byte BDK allows
    // three-key Triple-DES although that key has 24 bytes, because strength counts and not length:
    // 112 bits against 128.
    const struct {
        std::size_t bdkLength;
        std::vector<DukptKeyType> allowed;
    } cases[] = {
        {16, {T::Tdes2, T::Tdes3, T::Aes128}},
        {24, {T::Tdes2, T::Tdes3, T::Aes128, T::Aes192}},
        {32, {T::Tdes2, T::Tdes3, T::Aes128, T::Aes192, T::Aes256}},
    };
    for (const auto& c : cases) {
        TDukpt dukpt;
        const std::string bdk(c.bdkLength, '\x5A');
        ASSERT_EQ(dukpt.FromBdk(bdk, KsnWith(kAesKsn, 7)), DukptError::None);
        EXPECT_EQ(dukpt.WorkingKeyTypes(), c.allowed) << c.bdkLength;
        EXPECT_EQ(dukpt.WorkingKeyType(), c.allowed.back()) << "AES of the BDK's length at first";
        // Goes through all five types and not just the allowed ones, so that a type missing from
        // the list is also shown to be refused when set.
        for (const T type : {T::Tdes2, T::Tdes3, T::Aes128, T::Aes192, T::Aes256}) {
            const bool allowed = std::count(c.allowed.begin(), c.allowed.end(), type) != 0;
            EXPECT_EQ(dukpt.SetWorkingKeyType(type),
                      allowed ? DukptError::None : DukptError::KeyTypeNotAllowed);
            // After a refusal there is no key of this type whose length could be compared.
            if (!allowed) continue;
            std::string key;
            ASSERT_EQ(dukpt.WorkingKey(DukptUsage::DataBoth, key), DukptError::None);
            EXPECT_EQ(key.size(), DukptKeyLength(type));
        }
    }
    // Under Triple-DES DUKPT the working keys are two-key Triple-DES, so even the three-key type
    // is refused.
    TDukpt tdes;
    Load(tdes, kTdesBdk, kTdesKsn, 1);
    EXPECT_EQ(tdes.SetWorkingKeyType(T::Tdes3), DukptError::KeyTypeNotAllowed);
    EXPECT_EQ(tdes.SetWorkingKeyType(T::Aes128), DukptError::KeyTypeNotAllowed);
}

// The terminal holds only the initial key, and derives what the host
// derives from the BDK; the keys differ between counters and between
// usages, and a key's bytes differ by type beyond the shared blocks.
TEST(Dukpt, InitialKeyAloneGivesTheHostsKeys) {
    for (const auto& [bdk, ksn] : {std::pair{kTdesBdk, kTdesKsn}, std::pair{kAesBdk, kAesKsn}}) {
        TDukpt host, terminal;
        Load(host, bdk, ksn, 0x2A);
        // The terminal gets the initial key with the same KSN and counter as the host. Counter
        // 0x2A is 101010 in binary, so three one-bits take part in the derivation.
        ASSERT_EQ(terminal.FromInitialKey(host.InitialKey(), KsnWith(ksn, 0x2A)), DukptError::None);
        const auto hostKeys = host.AllKeys();
        const auto terminalKeys = terminal.AllKeys();
        // Has to be an ASSERT: the loop uses one index for both lists and would read past the end
        // of the shorter one.
        ASSERT_EQ(hostKeys.size(), terminalKeys.size());
        std::set<std::string> distinct;
        for (std::size_t i = 0; i < hostKeys.size(); ++i) {
            EXPECT_EQ(hostKeys[i].name, terminalKeys[i].name);
            EXPECT_EQ(hostKeys[i].key, terminalKeys[i].key) << hostKeys[i].name;
            distinct.insert(hostKeys[i].key);
        }
        // A set keeps equal keys once, so two usages that shared a key would make it smaller than
        // the list.
        EXPECT_EQ(distinct.size(), hostKeys.size()) << "every key its own";
        TDukpt next;
        Load(next, bdk, ksn, 0x2B);
        EXPECT_NE(next.CounterKey(), host.CounterKey());
    }
}

// Names, types and check values as the user sees them: zeros for
// Triple-DES keys (as the payment core's KCV), CMAC for AES keys.
TEST(Dukpt, EveryKeyWithItsCheckValue) {
    TDukpt tdes;
    Load(tdes, kTdesBdk, kTdesKsn, 1);
    // The order is checked as well as the names, since the lists are compared index by index.
    const std::vector<std::string> tdesNames = {"initial key",  "transaction key", "PIN",
                                                "MAC request",  "MAC response",    "data request",
                                                "data response"};
    const auto tdesKeys = tdes.AllKeys();
    ASSERT_EQ(tdesKeys.size(), tdesNames.size());
    for (std::size_t i = 0; i < tdesKeys.size(); ++i) {
        EXPECT_EQ(tdesKeys[i].name, tdesNames[i]);
        EXPECT_EQ(tdesKeys[i].method, KcvMethod::Zeros);
        std::string expected;
        // The expected value comes from the payment core's own function, so the two ways to a
        // check value cannot drift apart.
        ASSERT_TRUE(KeyCheckValue(tdesKeys[i].key, expected));
        EXPECT_EQ(tdesKeys[i].checkValue, expected) << tdesNames[i];
    }

    TDukpt aes;
    Load(aes, kAesBdk, kAesKsn, 1);
    // The checks further down pick keys by their place in this list: 1 is the intermediate
    // derivation key and 3 the PIN key. A change of order must change those indexes too.
    const std::vector<std::string> aesNames = {"initial key",     "intermediate derivation key",
                                               "key encryption",  "PIN encryption",
                                               "MAC generation",  "MAC verification",
                                               "MAC both ways",   "data encryption",
                                               "data decryption", "data both ways"};
    auto aesKeys = aes.AllKeys();
    ASSERT_EQ(aesKeys.size(), aesNames.size());
    for (std::size_t i = 0; i < aesKeys.size(); ++i) {
        EXPECT_EQ(aesKeys[i].name, aesNames[i]);
        EXPECT_EQ(aesKeys[i].type, DukptKeyType::Aes128);
        EXPECT_EQ(aesKeys[i].method, KcvMethod::Cmac);
        EXPECT_EQ(aesKeys[i].checkValue.size(), kDefaultKcvLength);
    }
    // The PIN key's CMAC check value, from the SP 800-38B definition worked
    // by OpenSSL: a complete block is XORed with K1 = dbl(E(0)) and enciphered.
    const std::string zero(16, '\0');
    // k1 starts as E(0), the zero block enciphered under the PIN key, and is doubled in place
    // below.
    std::string k1 = testing::OpenSslRun("AES-128-ECB", true, aesKeys[3].key, "", zero);
    // The top bit must be read before the loop, which shifts it out.
    const bool carry = (static_cast<std::uint8_t>(k1[0]) & 0x80) != 0;
    for (std::size_t i = 0; i < 16; ++i) {
        // Shifts the 16 bytes left by one bit as a single number, each byte taking in the top bit
        // of the next. With bytes 81 80 the first becomes 0x102 | 1 = 0x103, cut to 03. Working in
        // place is fine from left to right, as byte i + 1 is read before it is changed.
        k1[i] = static_cast<char>(static_cast<std::uint8_t>(k1[i]) << 1 |
                                  (i + 1 < 16 ? static_cast<std::uint8_t>(k1[i + 1]) >> 7 : 0));
    }
    // Doubling in CMAC's 128-bit field: when a one-bit was shifted out, the last byte is XORed
    // with 87; otherwise the shift alone is the result.
    if (carry) k1[15] ^= '\x87';
    // The check value is the CMAC of one zero block. Zero XOR K1 is K1 itself, so enciphering K1
    // gives the tag.
    const std::string tag = testing::OpenSslRun("AES-128-ECB", true, aesKeys[3].key, "", k1);
    EXPECT_EQ(BytesToHex(aesKeys[3].checkValue), BytesToHex(tag.substr(0, kDefaultKcvLength)));

    // The keys must be fetched again after the change of type; the vector taken before still holds
    // the AES-128 keys.
    ASSERT_EQ(aes.SetWorkingKeyType(DukptKeyType::Tdes3), DukptError::None);
    aesKeys = aes.AllKeys();
    EXPECT_EQ(aesKeys[1].type, DukptKeyType::Aes128) << "the derivation keys keep the BDK's type";
    EXPECT_EQ(aesKeys[3].type, DukptKeyType::Tdes3);
    EXPECT_EQ(aesKeys[3].method, KcvMethod::Zeros);
    // The Zeros method: eight zero bytes, one Triple-DES block, enciphered under the 24-byte key
    // and cut to the first three bytes.
    EXPECT_EQ(aesKeys[3].checkValue,
              testing::OpenSslRun("DES-EDE3-ECB", true, aesKeys[3].key, "", std::string(8, '\0'))
                  .substr(0, 3));
}

// A BDK and KSN for every kind of working key: Triple-DES DUKPT's own, and
// under AES DUKPT two- and three-key Triple-DES, AES-128 and AES-256.
struct WorkingKeySetup {
    const char* bdk;
    const char* ksn;
    DukptKeyType type;
};
// The pointers refer into the constant strings above, so those must stay defined before this table
// in the same file, which is what has them initialized first. The last entry brings its own
// 32-byte BDK, because a 16-byte one does not allow AES-256.
const WorkingKeySetup kEveryWorkingKey[] = {
    {kTdesBdk.c_str(), kTdesKsn.c_str(), DukptKeyType::Tdes2},
    {kAesBdk.c_str(), kAesKsn.c_str(), DukptKeyType::Tdes2},
    {kAesBdk.c_str(), kAesKsn.c_str(), DukptKeyType::Tdes3},
    {kAesBdk.c_str(), kAesKsn.c_str(), DukptKeyType::Aes128},
    {"000102030405060708090A0B0C0D0E0F 101112131415161718191A1B1C1D1E1F", kAesKsn.c_str(),
     DukptKeyType::Aes256},
};

// The MAC and data operations' ways back, for every kind of working key.
TEST(Dukpt, RoundTripsOfEveryOperation) {
    for (const auto& s : kEveryWorkingKey) {
        SCOPED_TRACE(DukptKeyTypeName(s.type) + " under " + s.ksn);
        TDukpt dukpt;
        Load(dukpt, s.bdk, s.ksn, 0x35);
        // Comes after Load, since the BDK decides which types are allowed and loading it chooses a
        // type of its own.
        ASSERT_EQ(dukpt.SetWorkingKeyType(s.type), DukptError::None);
        // 8 bytes for Triple-DES keys and 16 for AES keys. The IV below must have exactly this
        // length.
        const std::size_t block = dukpt.WorkingBlockSize();

        // 32 is a multiple of both block sizes; data that does not fill its blocks is refused, not
        // padded.
        const std::string data = "Exactly 32 bytes of message data";
        const std::string iv(block, '\x24');
        std::string request, response, back;
        ASSERT_EQ(dukpt.EncryptData(false, iv, data, request), DukptError::None);
        ASSERT_EQ(dukpt.EncryptData(true, iv, data, response), DukptError::None);
        // IV and data are the same in both calls, so a difference can come only from the separate
        // request and response keys.
        EXPECT_NE(request, response);
        EXPECT_NE(request.substr(0, 16), data.substr(0, 16));
        ASSERT_EQ(dukpt.DecryptData(false, iv, request, back), DukptError::None);
        EXPECT_EQ(back, data);
        ASSERT_EQ(dukpt.DecryptData(true, iv, response, back), DukptError::None);
        EXPECT_EQ(back, data);

        std::string requestMac, responseMac;
        ASSERT_EQ(dukpt.Mac(false, DukptMacAlgorithm::Cmac, data, block, requestMac),
                  DukptError::None);
        ASSERT_EQ(dukpt.Mac(true, DukptMacAlgorithm::Cmac, data, 4, responseMac), DukptError::None);
        EXPECT_EQ(requestMac.size(), block);
        EXPECT_EQ(responseMac.size(), 4u);
        // Compares the same number of bytes from each MAC; the full strings would differ by their
        // lengths alone and prove nothing about the keys.
        EXPECT_NE(requestMac.substr(0, 4), responseMac);
    }
}

// The PIN key's way back in every format each kind of working key takes:
// 0, 1 and 3 with Triple-DES keys, 4 with AES keys, and no other.
TEST(Dukpt, PinBlocksRoundTrip) {
    for (const auto& s : kEveryWorkingKey) {
        SCOPED_TRACE(DukptKeyTypeName(s.type) + " under " + s.ksn);
        TDukpt dukpt;
        // The last counter of Triple-DES DUKPT serves both schemes: its ten one-bits are within
        // the 16 that AES DUKPT allows.
        Load(dukpt, s.bdk, s.ksn, 0x1FF800);
        ASSERT_EQ(dukpt.SetWorkingKeyType(s.type), DukptError::None);
        for (const int format : {0, 1, 3, 4}) {
            std::string block, pin;
            const DukptError built =
                dukpt.EncryptPin(format, "987654321", "4111111111111111", block);
            // The working key's type decides, not the scheme. Format 4 with a Tdes2 key gives true
            // != false and must be refused, even under an AES BDK; format 0 with an Aes128 key
            // gives false != true, refused as well.
            if ((format == 4) != IsAesKeyType(s.type)) {
                EXPECT_EQ(built, DukptError::PinFormat) << format;
                continue;
            }
            ASSERT_EQ(built, DukptError::None) << format;
            EXPECT_EQ(block.size(), dukpt.WorkingBlockSize());
            ASSERT_EQ(dukpt.DecryptPin(format, block, "4111111111111111", pin), DukptError::None);
            EXPECT_EQ(pin, "987654321");
        }
    }
}

TEST(Dukpt, Refusals) {
    TDukpt tdes, aes;
    Load(tdes, kTdesBdk, kTdesKsn, 1);
    Load(aes, kAesBdk, kAesKsn, 1);
    TDukpt fresh;
    const std::string bdk16(16, '\x11');
    // The calls run while the table is being built, and got keeps each result for the loop below.
    // Counter 1FFFFF has 21 one-bits and also lies past the end; CounterPastEnd is expected, so
    // that check comes before the count of one-bits. 7FF is below the end and fails on its 11
    // one-bits.
    const struct {
        const char* what;
        DukptError got;
        DukptError expected;
    } cases[] = {
        {"Triple-DES BDK of 24 bytes", fresh.FromBdk(std::string(24, '\x11'), KsnWith(kTdesKsn, 1)),
         DukptError::BdkLength},
        {"AES BDK of 20 bytes", fresh.FromBdk(std::string(20, '\x11'), KsnWith(kAesKsn, 1)),
         DukptError::BdkLength},
        {"initial key of 8 bytes",
         fresh.FromInitialKey(std::string(8, '\x11'), KsnWith(kTdesKsn, 1)),
         DukptError::InitialKeyLength},
        {"counter 0", fresh.FromBdk(bdk16, KsnWith(kTdesKsn, 0)), DukptError::CounterZero},
        {"counter 0, AES", fresh.FromBdk(bdk16, KsnWith(kAesKsn, 0)), DukptError::CounterZero},
        {"counter 1FFFFF", fresh.FromBdk(bdk16, KsnWith(kTdesKsn, 0x1FFFFF)),
         DukptError::CounterPastEnd},
        {"counter FFFFFFFF", fresh.FromBdk(bdk16, KsnWith(kAesKsn, 0xFFFFFFFF)),
         DukptError::CounterPastEnd},
        {"counter of 11 one-bits", fresh.FromBdk(bdk16, KsnWith(kTdesKsn, 0x7FF)),
         DukptError::CounterOneBits},
        {"AES-256 from AES-128", aes.SetWorkingKeyType(DukptKeyType::Aes256),
         DukptError::KeyTypeNotAllowed},
    };
    for (const auto& c : cases) EXPECT_EQ(c.got, c.expected) << c.what;

    // Shared by all the operations below, so the one check after the loop shows that no refused
    // call wrote to its output.
    std::string out = "untouched";
    // Each call is wrong in one respect, so that the error names the intended cause: the IV case,
    // for example, passes 8 bytes of data, a full Triple-DES block.
    const struct {
        const char* what;
        DukptError got;
        DukptError expected;
    } operations[] = {
        {"format 4 with a Triple-DES key", tdes.EncryptPin(4, "1234", "4111111111111111", out),
         DukptError::PinFormat},
        {"format 0 with an AES key", aes.EncryptPin(0, "1234", "4111111111111111", out),
         DukptError::PinFormat},
        {"PIN of 3 digits", tdes.EncryptPin(0, "123", "4111111111111111", out),
         DukptError::PinLength},
        {"PAN with a letter", tdes.EncryptPin(0, "1234", "41111111111111X1", out),
         DukptError::PanNotDigits},
        {"PIN block of 7 bytes", tdes.DecryptPin(0, std::string(7, '\0'), "4111111111111111", out),
         DukptError::PinBlockLength},
        {"retail MAC with an AES key", aes.Mac(false, DukptMacAlgorithm::Retail, "m", 8, out),
         DukptError::MacAlgorithm},
        {"MAC of 9 bytes, Triple-DES", tdes.Mac(false, DukptMacAlgorithm::Retail, "m", 9, out),
         DukptError::MacLength},
        {"MAC of 3 bytes", aes.Mac(false, DukptMacAlgorithm::Cmac, "m", 3, out),
         DukptError::MacLength},
        {"data of 12 bytes, AES",
         aes.EncryptData(false, std::string(16, '\0'), std::string(12, 'd'), out),
         DukptError::DataLength},
        {"IV of 16 bytes, Triple-DES",
         tdes.DecryptData(false, std::string(16, '\0'), std::string(8, 'd'), out),
         DukptError::IvLength},
    };
    for (const auto& c : operations) EXPECT_EQ(c.got, c.expected) << c.what;
    EXPECT_EQ(out, "untouched");

    // Another KSN's block: the checks of the format fail, and say which.
    std::string block, pin, why;
    // Encrypted at counter 1 and decrypted below at counter 2 of the same device, so that nothing
    // but the transaction key differs.
    ASSERT_EQ(tdes.EncryptPin(0, "1234", "4012345678909", block), DukptError::None);
    TDukpt other;
    Load(other, kTdesBdk, kTdesKsn, 2);
    // The wrong key yields a meaningless clear block, which the format checks reject. Key, PIN and
    // counters are fixed, so the outcome is the same in every run; with random keys a wrong block
    // could now and then pass as a valid PIN.
    EXPECT_EQ(other.DecryptPin(0, block, "4012345678909", pin, &why), DukptError::PinBlockClosed);
    EXPECT_TRUE(pin.empty());
    // Looks for two words of the explanation only, which leaves the rest of the text free to
    // change.
    EXPECT_NE(why.find("wrong key"), std::string::npos) << why;
}

}  // namespace
}  // namespace keymint
