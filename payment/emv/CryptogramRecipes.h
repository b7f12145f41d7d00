// SPDX-License-Identifier: Apache-2.0
#pragma once

// The cryptogram versions of the schemes as recipes, one row each:
//
//   version           card key  session key  data after 9F36   padding  ARPC
//   visa-10           option A  none         cvr4              1        method 1, card key
//   visa-18, visa-22  option B  common       whole             2        method 2, session key
//   mc-16             option A  mastercard   cvr6              2        method 1, card key
//   mc-17             option A  mastercard   cvr6counters      2        method 1, card key
//   mc-20             option A  common       cvr6              2        method 1, session key
//   mc-21             option A  common       cvr6counters      2        method 1, session key
//
// and for issuer scripts (payment/emv/IssuerScript.h), secure messaging:
//
//   version           SM session keys    command data enciphered  PIN CHANGE block       ARQC
//   visa-10, visa-18  visa (ATC)         visa (ECB, L || data)    visa                   fixed
//   visa-22           common (ARQC)      visa (ECB, L || data)    format 2; visa with    fixed
//                                                                 the current PIN
//   mc-16 .. mc-21    common (ARQC)      mastercard (CBC)         format 2, no current   counted
//
// Every version MACs its script commands alike: ISO/IEC 9797-1 algorithm 3,
// padding method 2, over header || ATC || ARQC || data, under the SMI
// session key. The sources of each method are in IssuerScript.h.
//
// (Visa's "CVN 18" is the byte 12 of 9F10, "CVN '22'" the byte 22.) A
// custom recipe (CustomRecipe) takes its session method and padding from the
// user, the data as given (it takes the finished data, never builds it from
// the card's objects), option A (unless asked otherwise), and ARPC under the
// session key by method 1, or 2 when a CSU is given.
//
// RunRecipe makes a cryptogram by a recipe and keeps every step, so that a
// face can show the whole recipe with each key's check value.

#include <span>
#include <string>
#include <vector>

#include "payment/emv/Cryptogram.h"
#include "payment/emv/CryptogramData.h"
#include "payment/emv/EmvKeys.h"

namespace keymint {

enum class ArpcKey : std::uint8_t { CardKey, SessionKey };

// The secure-messaging columns of a version (the second table above).
enum class ScriptKeyMethod : std::uint8_t { VisaAtc, CommonArqc };
enum class ScriptCipherMethod : std::uint8_t { VisaEcb, MastercardCbc };
enum class ScriptPinMethod : std::uint8_t { Visa, Format2OrVisa, Format2 };
struct ScriptRecipe {
    ScriptKeyMethod keys = ScriptKeyMethod::CommonArqc;
    ScriptCipherMethod cipher = ScriptCipherMethod::MastercardCbc;
    ScriptPinMethod pin = ScriptPinMethod::Format2;
    bool countsArqc = false;  // the ARQC in the MAC counts up by one a further command
};

struct CryptogramRecipe {
    UdkOption option = UdkOption::A;
    SessionMethod session = SessionMethod::Common;
    DataRule data = DataRule::AsGiven;
    TMacPadding padding = BitPadding;
    int arpcMethod = 1;  // 1 or 2
    ArpcKey arpcKey = ArpcKey::SessionKey;
    ScriptRecipe script{};
};

struct CryptogramVersion {
    const char* name;  // "visa-18"
    CryptogramRecipe recipe;
};

// The table above, in its order.
std::span<const CryptogramVersion> CryptogramVersions();

// The version's recipe; false (recipe untouched) for a name not in the
// table ("custom" is not).
bool FindCryptogramVersion(const std::string& name, CryptogramRecipe& recipe);

// "visa-10, visa-18, visa-22, mc-16, mc-17, mc-20, mc-21": for messages.
std::string CryptogramVersionList();

// The name of the custom recipe, beside the table's versions.
inline constexpr char kCustomVersionName[] = "custom";

// The custom recipe with the user's choices, the rest from its row.
CryptogramRecipe CustomRecipe(SessionMethod session, TMacPadding padding,
                              UdkOption option = UdkOption::A);

// Whether the recipe takes the finished data, as given, rather than building
// it from the card's objects: the custom recipe.
bool TakesFinishedData(const CryptogramRecipe& recipe);

// The ARPC method once the issuer's answer is known: the custom recipe's is 2
// when a CSU is given and 1 otherwise; a version keeps its own.
void SettleArpcMethod(CryptogramRecipe& recipe, bool csuGiven);

// The parts of a recipe in words: "option B", "common session key",
// "EMV2000 tree session key (branch 4, height 8)", "padding 2", "method 2
// under the session key".
std::string UdkOptionText(UdkOption option);
std::string SessionMethodText(SessionMethod method, const EmvTree& tree);
std::string PaddingText(TMacPadding padding);
std::string ArpcText(const CryptogramRecipe& recipe);

// The whole recipe: "option B, common session key, padding 2, the whole
// 9F10; ARPC method 2 under the session key".
std::string RecipeText(const CryptogramRecipe& recipe, const EmvTree& tree);

// What a cryptogram is made from. The card key comes from the issuer master
// key (fromImk, with the PAN and PSN) or is given.
struct CryptogramInput {
    bool fromImk = true;
    std::string masterKey;  // the IMK, or the card master key
    std::string pan;
    std::string psn = "00";
    SessionInput session;  // the ATC, UN and tree
    bool fromObjects = false;
    std::string data;  // the data as given (fromObjects false)
    CardData card;     // the card's objects (fromObjects true)
    void Wipe();       // the keys
};

// Every step of one cryptogram.
struct CryptogramSteps {
    std::string cardKey;
    std::string cardKeyKcv;
    std::string diversifier;  // R of the common and mastercard methods
    std::string sessionKey;   // as derived, parity not adjusted
    std::string sessionKeyKcv;
    std::string data;
    std::string padded;
    std::string cryptogram;
    ~CryptogramSteps();  // wipes the keys
};

// The card key and session key by the recipe (the first steps); false with
// a problem as RunRecipe.
bool DeriveRecipeKeys(const CryptogramRecipe& recipe, const CryptogramInput& input,
                      KcvMethod kcvMethod, CryptogramSteps& steps, std::string& problem);

// The cryptogram by the recipe, every step. False with a problem in a few words ("an
// ATC has 2 bytes", "9F10 has 7 bytes, the CVR and counters take 18").
// Check values by kcvMethod (3 bytes).
bool RunRecipe(const CryptogramRecipe& recipe, const CryptogramInput& input, KcvMethod kcvMethod,
               CryptogramSteps& steps, std::string& problem);

// One step of a recipe as the faces show it: "label: BYTES (note)", or
// "label: note" when there are no bytes.
struct RecipeStep {
    std::string label;
    std::string bytes;
    std::string note;
};

// The step as its line, with its bytes written as the face writes bytes
// (bytesText: "7A 78 8E", "7A788E", Base64); unused for a step without bytes.
std::string RecipeStepLine(const RecipeStep& step, const std::string& bytesText);

// The steps of a cryptogram made by RunRecipe: the recipe, the card key's
// and the session key's check values (by kcvMethod), R, the data, padded,
// the method, the cryptogram.
std::vector<RecipeStep> ExplainRecipe(const std::string& versionName,
                                      const CryptogramRecipe& recipe, const CryptogramInput& input,
                                      const CryptogramSteps& steps, KcvMethod kcvMethod);

// How the card key was made: "option A, PSN 00" ("option B, the same as A
// for a PAN of 16 digits or fewer, PSN 00"; "given").
std::string CardKeyText(const CryptogramRecipe& recipe, const CryptogramInput& input);

// The ARPC by the recipe's method and key, from the steps of its ARQC:
// method 1 takes arc, method 2 csu and proprietary.
struct ArpcInput {
    std::string arqc;
    std::string arc;
    std::string csu;
    std::string proprietary;
};
bool RunArpc(const CryptogramRecipe& recipe, const CryptogramSteps& steps, const ArpcInput& input,
             std::string& arpc, std::string& problem);

// The steps of an ARPC made by RunArpc: the version's method and key, the
// card key's check value, the session key's when the ARPC is made under it,
// the enciphered block (method 1) or the MAC's input (method 2), the ARPC.
std::vector<RecipeStep> ExplainArpc(const std::string& versionName, const CryptogramRecipe& recipe,
                                    const CryptogramInput& input, const CryptogramSteps& steps,
                                    const ArpcInput& arpcInput, const std::string& arpc,
                                    KcvMethod kcvMethod);

// "the ARQC does not verify: expected 7A 78 .., computed AE 00 ..": a card's
// ARQC (expected) that the recipe did not make, as every face reports it.
std::string ArqcMismatchText(const std::string& expected, const std::string& computed);

}  // namespace keymint
