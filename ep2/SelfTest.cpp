// SPDX-License-Identifier: Apache-2.0
#include "ep2/SelfTest.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>

#include "cipher/SecureWipe.h"
#include "codecs/UTBase64.h"
#include "codecs/UTHHexUtilities.h"
#include "ep2/KeyUse.h"
#include "ep2/SECep2Security.h"
#include "payment/DesBlock.h"
#include "payment/KeyCheckValue.h"

namespace keymint {
namespace {

bool DesCase(const TKnownAnswers& a) {
    std::string key = HexToBytes(a.DesKey);
    WipeOnExit wipeKey(key);
    const std::string plain = HexToBytes(a.DesPlain);
    if (plain.size() != 8) return false;
    if (key.size() != 8) return false;
    std::array<std::uint8_t, 8> block{};
    std::copy(plain.begin(), plain.end(), block.begin());
    DesBlock(key).Encipher(block.data());
    return std::string(block.begin(), block.end()) == HexToBytes(a.DesCipher);
}

// Both ways through the operations that the cipher commands call.
bool TripleDesCase(const TKnownAnswers& a) {
    std::string key = HexToBytes(a.TdesKey);
    WipeOnExit wipeKey(key);
    TSECep2Security security(0);
    std::string cipherText;
    std::string plain;
    return security.Encrypt3DES(HexToBytes(a.TdesPlain), key, false, cipherText) == 0 &&
           cipherText == HexToBytes(a.TdesCipher) &&
           security.Decrypt3DES(cipherText, key, false, plain) == 0 &&
           plain == HexToBytes(a.TdesPlain);
}

bool VariantCase(const TKnownAnswers& a) {
    std::string key = HexToBytes(a.VariantKey);
    std::string variant;
    WipeOnExit wipeKey(key);
    WipeOnExit wipeVariant(variant);
    TSECep2Security security(0);
    return security.KeyVariant(a.VariantIndex, key, variant) == 0 &&
           BytesToHex(variant) == a.Variant;
}

bool KcvCase(const TKnownAnswers& a) {
    std::string key = HexToBytes(a.KcvKey);
    WipeOnExit wipeKey(key);
    std::string checkValue;
    return KeyCheckValue(key, checkValue) && BytesToHex(checkValue) == a.Kcv;
}

bool Base64Case(const TKnownAnswers& a) {
    TUTBase64 codec;
    std::string text;
    std::string bytes;
    return codec.Encode(HexToBytes(a.Base64Bytes), text) == 0 && text == a.Base64Text &&
           codec.Decode(text, bytes) == 0 && bytes == HexToBytes(a.Base64Bytes);
}

bool Passes(const std::function<bool(const TKnownAnswers&)>& run, const TKnownAnswers& answers) {
    try {
        return run(answers);
    } catch (...) {
        return false;
    }
}

}  // namespace

// DES: the ECB example of FIPS 81, "Now is t" under 01 23 45 67 89 AB CD EF.
// Triple-DES, variant and check value: computed with
//   openssl enc -des-ede-cbc -K 0123456789ABCDEFFEDCBA9876543210 -iv 0 -nopad
// on "Now is the time ", the MAC Send mask 2222 by hand, and
//   openssl enc -des-ede-ecb -K 0123456789ABCDEFFEDCBA9876543210 -nopad
// on eight zero bytes. Base64: RFC 4648 of 00 FF "ep2".
// Built on first use rather than as a global: a program may run the self-test
// while its own globals are set up, before this file's would be.
const TKnownAnswers& StandardKnownAnswers() {
    static const TKnownAnswers standard = {
        "01 23 45 67 89 AB CD EF",
        "4E 6F 77 20 69 73 20 74",
        "3F A4 0E 8A 98 4D 48 15",
        "01 23 45 67 89 AB CD EF FE DC BA 98 76 54 32 10",
        "4E 6F 77 20 69 73 20 74 68 65 20 74 69 6D 65 20",
        "D8 0A 0D 8B 2B AE 5E 4E 31 9E 5E 68 C3 E8 89 1B",
        VariantIndexOf(MacSendVariantUse),
        "01 23 45 67 89 AB CD EF FE DC BA 98 76 54 32 10",
        "23 01 67 45 AB 89 EF CD DC FE 98 BA 54 76 10 32",
        "01 23 45 67 89 AB CD EF FE DC BA 98 76 54 32 10",
        "08 D7 B4",
        "00 FF 65 70 32",
        "AP9lcDI=",
    };
    return standard;
}

std::vector<TSelfTestResult> RunSelfTest(const TKnownAnswers& answers) {
    return {
        {"DES", Passes(DesCase, answers)},
        {"Triple-DES", Passes(TripleDesCase, answers)},
        {"Key variant", Passes(VariantCase, answers)},
        {"Key check value", Passes(KcvCase, answers)},
        {"Base64", Passes(Base64Case, answers)},
    };
}

bool SelfTestPassed(const std::vector<TSelfTestResult>& results) {
    return std::all_of(results.begin(), results.end(),
                       [](const TSelfTestResult& r) { return r.Passed; });
}

}  // namespace keymint
