// SPDX-License-Identifier: Apache-2.0
#pragma once

// Issuer scripts: the secure messaging of a script command, and the PIN
// CHANGE/UNBLOCK command, by the script columns of a version's recipe
// (payment/emv/CryptogramRecipes.h). The card's keys are made from the
// issuer's master keys as DeriveCardKey makes the card master key, by the
// version's option A or B: from IMK-SMI the key of integrity (MAC), from
// IMK-SMC the key of confidentiality (encipherment), from IMK-AC the key of
// application cryptograms (Visa's PIN block).
//
//   session keys   visa    SK = MK xor (00 00 00 00 00 00 ATC ||
//                                       00 00 00 00 00 00 ATC xor FF FF)
//                  common  EMV's common session key (EmvKeys.h) with R =
//                          the ARQC of the transaction that carries the script
//   MAC            ISO/IEC 9797-1 algorithm 3, padding method 2, under the
//                  SMI session key, over
//                    CLA INS P1 P2 Lc || ATC || ARQC || data
//                  where Lc counts the data and the MAC, as the card receives
//                  the command. Where the version counts, the n-th command of
//                  one script takes ARQC + (n - 1) (as a 64-bit number).
//                  The MAC is the leftmost 4 to 8 bytes.
//   enciphering    visa        Triple-DES ECB under the SMC session key over
//                              L || data || 80 00 .. (L the data's length;
//                              padding method 2, always added)
//                  mastercard  Triple-DES CBC, zero IV, under the SMC session
//                              key over data, 80 00 .. added only when the
//                              data is not whole blocks
//   PIN CHANGE     84 24 00 02 Lc (84 24 00 01 Lc with the current PIN),
//                  then the enciphered PIN block, then the MAC:
//                  visa      (00 00 00 00 || bytes 5 to 8 of the AC card key)
//                            xor (0N P P .. P/F F F), xor the current PIN's
//                            digits zero-filled (12 34 00 .. 00) when given
//                  format 2  2N P P .. P/F F F (ISO 9564-1 format 2); no
//                            current PIN
//
// Sources: the common session key, EMV 4.3 Book 2, Annex A1.3; the MAC and
// the encipherment of secure messaging, EMV 4.3 Book 2, section 9.2, with
// each scheme's choices as its card applications make them: Visa's (the ATC
// session keys, L || data in ECB, the PIN block with the AC key) and
// Mastercard's (CBC, padding only to whole blocks, the ARQC counted up a
// command); the PIN CHANGE/UNBLOCK
// command, EMV 4.3 Book 3, section 6.5.10; format 2, ISO 9564-1. Each
// version's session keys, MAC and encipherment are checked in the tests
// against a computation of their own with libcrypto's DES.
//
// Failure contract: a function returns false with a problem in a few words
// ("a script command has its 5-byte header at least") and leaves its
// out-arguments as they were; no problem quotes a key or a PIN.

#include <cstddef>
#include <string>
#include <vector>

#include "payment/emv/CryptogramRecipes.h"

namespace keymint {

inline constexpr std::size_t kScriptHeaderBytes = 5;
inline constexpr std::size_t kScriptMacBytes = 8;
// The most command data one command carries, so that the data enciphered
// (padded, with its length byte) and an 8-byte MAC fit one Lc byte.
inline constexpr std::size_t kMaxScriptDataBytes = 231;
inline constexpr unsigned kMaxScriptCommands = 255;
inline constexpr const char* kScriptMacLengthText = "a script MAC has 4 to 8 bytes";

// What every script operation takes besides its key.
struct ScriptInput {
    std::string pan;
    std::string psn = "00";
    std::string atc;             // 2 bytes
    std::string arqc;            // 8 bytes
    unsigned commandNumber = 1;  // 1 .. kMaxScriptCommands, in the script
    std::size_t macLength = kScriptMacBytes;
};

// The MAC of a script command and how it was made.
struct ScriptMacSteps {
    std::string cardKeyKcv;
    std::string sessionKeyKcv;
    std::string arqc;  // as the MAC takes it (counted up where the version counts)
    std::string data;  // header || ATC || ARQC || data
    std::string padded;
    std::string mac;
};

// The MAC of command (CLA INS P1 P2 Lc and its data, without the MAC) under
// the SMI key made from imkSmi. Check values by kcvMethod.
bool ScriptMac(const CryptogramRecipe& recipe, std::string imkSmi, const ScriptInput& input,
               const std::string& command, KcvMethod kcvMethod, ScriptMacSteps& steps,
               std::string& problem);

// The line of a MAC that does not verify: "the script MAC does not verify:
// expected 11 22 33 44, computed 55 66 77 88".
std::string ScriptMacMismatchText(const std::string& expected, const std::string& computed);

// The command data enciphered and how.
struct ScriptCipherSteps {
    std::string cardKeyKcv;
    std::string sessionKeyKcv;
    std::string plain;  // what is enciphered: padded (and L first, visa)
    std::string enciphered;
    ~ScriptCipherSteps();  // wipes plain, which may hold a PIN block
};

// data (1 to kMaxScriptDataBytes bytes) enciphered under the SMC key made
// from imkSmc.
bool ScriptEncipher(const CryptogramRecipe& recipe, std::string imkSmc, const ScriptInput& input,
                    const std::string& data, KcvMethod kcvMethod, ScriptCipherSteps& steps,
                    std::string& problem);

// "padding method 2 (80 00 .., always), L || data in ECB" and the like.
std::string ScriptCipherText(const CryptogramRecipe& recipe);

// "Visa session keys from the ATC" or "common session keys from the ARQC".
std::string ScriptKeyText(const CryptogramRecipe& recipe);

struct PinChangeInput {
    std::string imkAc;  // the Visa block's; not used by format 2 alone
    std::string imkSmi;
    std::string imkSmc;
    ScriptInput script;
    std::string pin;         // the new PIN, 4 to 12 digits
    std::string currentPin;  // empty: none
    void Wipe();             // the keys and PINs
};

struct PinChangeSteps {
    bool usesAcKey = false;
    std::string acKeyKcv;     // when the block uses the AC card key
    std::string blockMethod;  // "ISO 9564-1 format 2", "Visa: ..."
    std::string maskedField;  // the PIN field before any key, PIN digits as *: "24 ** ** FF .."
    std::string header;
    ScriptCipherSteps cipher;  // cipher.plain holds the PIN block: never shown
    ScriptMacSteps mac;
    std::string command;  // header || enciphered || MAC
};

// Whether the version's PIN block takes the current PIN.
bool TakesCurrentPin(const CryptogramRecipe& recipe);

// The PIN CHANGE/UNBLOCK command. Faults of the PINs come from TPinBlock
// ("PIN: PIN not 4 to 12 characters long"), a current PIN for a version that
// takes none is one too.
bool PinChange(const CryptogramRecipe& recipe, const PinChangeInput& input, KcvMethod kcvMethod,
               PinChangeSteps& steps, std::string& problem);

// The steps as the faces show them ("SMI UDK KCV: .. (option A, PSN 00;
// zeros)", "MAC input: ..", "PIN block: 24 ** ** FF .. (ISO 9564-1 format
// 2; PIN digits as *)"), each led by the version's line; check values by
// kcvMethod, as the steps were made. No step shows a key or a PIN.
std::vector<RecipeStep> ExplainScriptMac(const std::string& versionName,
                                         const CryptogramRecipe& recipe, const ScriptInput& input,
                                         const ScriptMacSteps& steps, KcvMethod kcvMethod);
std::vector<RecipeStep> ExplainScriptCipher(const std::string& versionName,
                                            const CryptogramRecipe& recipe,
                                            const ScriptInput& input,
                                            const ScriptCipherSteps& steps, KcvMethod kcvMethod);
std::vector<RecipeStep> ExplainPinChange(const std::string& versionName,
                                         const CryptogramRecipe& recipe, const ScriptInput& input,
                                         const PinChangeSteps& steps, KcvMethod kcvMethod);

}  // namespace keymint
