// SPDX-License-Identifier: Apache-2.0
#include "payment/emv/CryptogramRecipes.h"

#include <array>

#include "cipher/SecureWipe.h"
#include "codecs/UTHHexUtilities.h"

namespace keymint {

namespace {

// Holds the version table and turns a recipe into a cryptogram: the data is built or taken as
// given, the card and session keys are derived, the MAC is made, and every intermediate value is
// kept in CryptogramSteps. RunArpc takes its key from those steps, so they must be filled first by
// DeriveRecipeKeys or RunRecipe. For a custom recipe, SettleArpcMethod belongs before RunArpc and
// the ARPC texts, since they read arpcMethod as it stands. The explaining functions format the
// stored steps and derive no key again, so they need the same recipe and input that filled them.
constexpr CryptogramRecipe Recipe(UdkOption option, SessionMethod session, DataRule data,
                                  TMacPadding padding, int arpcMethod, ArpcKey arpcKey,
                                  ScriptRecipe script) {
    // Aggregate initialization goes by position, so this order must follow the member order of
    // CryptogramRecipe.
    return {option, session, data, padding, arpcMethod, arpcKey, script};
}

constexpr ScriptRecipe kVisaScript{ScriptKeyMethod::VisaAtc, ScriptCipherMethod::VisaEcb,
                                   ScriptPinMethod::Visa, false};
// Differs from kVisaScript in the key and PIN methods only; the cipher and the fixed ARQC are the
// same.
constexpr ScriptRecipe kVisa22Script{ScriptKeyMethod::CommonArqc, ScriptCipherMethod::VisaEcb,
                                     ScriptPinMethod::Format2OrVisa, false};
constexpr ScriptRecipe kMcScript{ScriptKeyMethod::CommonArqc, ScriptCipherMethod::MastercardCbc,
                                 ScriptPinMethod::Format2, true};

using enum SessionMethod;
using enum DataRule;
using enum ArpcKey;

// clang-format off
const std::array<CryptogramVersion, 7> kVersions{{
    {"visa-10", Recipe(UdkOption::A, None,       Cvr4,         ZeroPadding, 1, CardKey,    kVisaScript)},
    {"visa-18", Recipe(UdkOption::B, Common,     WholeIad,     BitPadding,  2, SessionKey, kVisaScript)},
    {"visa-22", Recipe(UdkOption::B, Common,     WholeIad,     BitPadding,  2, SessionKey, kVisa22Script)},
    {"mc-16",   Recipe(UdkOption::A, Mastercard, Cvr6,         BitPadding,  1, CardKey,    kMcScript)},
    {"mc-17",   Recipe(UdkOption::A, Mastercard, Cvr6Counters, BitPadding,  1, CardKey,    kMcScript)},
    {"mc-20",   Recipe(UdkOption::A, Common,     Cvr6,         BitPadding,  1, SessionKey, kMcScript)},
    {"mc-21",   Recipe(UdkOption::A, Common,     Cvr6Counters, BitPadding,  1, SessionKey, kMcScript)},
}};
// The custom recipe's row: its option, session method and padding are the
// user's; the ARPC method 1 becomes 2 when a CSU is given; no script keys.
constexpr CryptogramRecipe kCustomRecipe =
                      Recipe(UdkOption::A, Common,     AsGiven,      BitPadding,  1, SessionKey, {});
// clang-format on

}  // namespace

// The span points into the static table, so it stays valid for the whole run and nothing is
// copied.
std::span<const CryptogramVersion> CryptogramVersions() { return kVersions; }

// The match is exact and case-sensitive: "visa-18" is found, "VISA-18" is not.
bool FindCryptogramVersion(const std::string& name, CryptogramRecipe& recipe) {
    for (const CryptogramVersion& version : kVersions) {
        if (name == version.name) {
            recipe = version.recipe;
            return true;
        }
    }
    return false;
}

std::string CryptogramVersionList() {
    std::string list;
    // An empty list marks the first name, which therefore gets no comma before it. The names come
    // from the table, so a new row appears in messages by itself.
    for (const CryptogramVersion& version : kVersions)
        list += (list.empty() ? "" : ", ") + std::string(version.name);
    return list;
}

// Starts from the custom row and replaces three fields. The data rule stays AsGiven, which is how
// TakesFinishedData and SettleArpcMethod recognise the recipe later.
CryptogramRecipe CustomRecipe(SessionMethod session, TMacPadding padding, UdkOption option) {
    CryptogramRecipe recipe = kCustomRecipe;
    recipe.option = option;
    recipe.session = session;
    recipe.padding = padding;
    return recipe;
}

// No row of the version table uses AsGiven, so this one field is enough to tell a custom recipe
// from a version.
bool TakesFinishedData(const CryptogramRecipe& recipe) { return recipe.data == AsGiven; }

void SettleArpcMethod(CryptogramRecipe& recipe, bool csuGiven) {
    // Sets the method both ways, so a second call without a CSU takes a custom recipe from 2 back
    // to 1. A version such as visa-18 keeps its method 2 whether or not a CSU is given.
    if (TakesFinishedData(recipe)) recipe.arpcMethod = csuGiven ? 2 : 1;
}

std::string UdkOptionText(UdkOption option) {
    return option == UdkOption::B ? "option B" : "option A";
}

// The tree is read for Emv2000 alone; for the other methods any tree will do.
std::string SessionMethodText(SessionMethod method, const EmvTree& tree) {
    switch (method) {
        case SessionMethod::None:
            return "no session key (the card key)";
        case SessionMethod::Common:
            return "common session key";
        case SessionMethod::Mastercard:
            return "Mastercard session key";
        case SessionMethod::Emv2000:
            return "EMV2000 tree session key (branch " + std::to_string(tree.branch) + ", height " +
                   std::to_string(tree.height) + ")";
    }
    return "";
}

std::string PaddingText(TMacPadding padding) {
    return padding == ZeroPadding ? "padding 1" : "padding 2";
}

std::string ArpcText(const CryptogramRecipe& recipe) {
    return "method " + std::to_string(recipe.arpcMethod) + " under the " +
           (recipe.arpcKey == ArpcKey::CardKey ? "card key" : "session key");
}

std::string RecipeText(const CryptogramRecipe& recipe, const EmvTree& tree) {
    return UdkOptionText(recipe.option) + ", " + SessionMethodText(recipe.session, tree) + ", " +
           PaddingText(recipe.padding) + ", " + DataRuleText(recipe.data) + "; ARPC " +
           ArpcText(recipe);
}

// Wipes masterKey and no other field. The struct has no destructor that does this, so whoever
// makes a copy must call it, as SearchRecipes does on each of its copies.
void CryptogramInput::Wipe() { SecureWipe(masterKey); }

// Covers every way out of the owner's scope, early returns included. Because the destructor is
// declared, the struct has no implicit move: passing it on copies the keys, and each copy wipes
// its own.
CryptogramSteps::~CryptogramSteps() {
    SecureWipe(cardKey);
    SecureWipe(sessionKey);
}

// Works in local strings and fills steps only once both derivations have succeeded, so a failure
// leaves steps as they were and sets problem.
bool DeriveRecipeKeys(const CryptogramRecipe& recipe, const CryptogramInput& input,
                      KcvMethod kcvMethod, CryptogramSteps& steps, std::string& problem) {
    std::string cardKey;
    WipeOnExit wipeCardKey(cardKey);
    if (input.fromImk) {
        const EmvKeyFault fault =
            DeriveCardKey(recipe.option, input.masterKey, input.pan, input.psn, cardKey);
        if (fault != EmvKeyFault::None) {
            problem = EmvKeyFaultText(fault);
            return false;
        }
    } else if (input.masterKey.size() != kEmvKeyBytes) {
        // A given card key never passes through DeriveCardKey, so its length is checked here and
        // reported in the same words as a derivation fault.
        problem = EmvKeyFaultText(EmvKeyFault::KeyLength);
        return false;
    } else {
        cardKey = input.masterKey;
    }
    std::string sessionKey;
    WipeOnExit wipeSessionKey(sessionKey);
    const EmvKeyFault fault = DeriveSessionKey(recipe.session, cardKey, input.session, sessionKey);
    if (fault != EmvKeyFault::None) {
        problem = EmvKeyFaultText(fault);
        return false;
    }
    // After the swap the local holds whatever steps had before, so a key left from an earlier run
    // is wiped by the guard on return.
    steps.cardKey.swap(cardKey);
    // Must follow the swap and read steps.cardKey, since the local no longer holds the new key.
    steps.cardKeyKcv = EmvKeyCheckValue(steps.cardKey, kcvMethod);
    steps.diversifier = SessionDiversifier(recipe.session, input.session);
    steps.sessionKey.swap(sessionKey);
    steps.sessionKeyKcv = EmvKeyCheckValue(steps.sessionKey, kcvMethod);
    return true;
}

// The data comes before the keys, so a 9F10 that is too short is reported without deriving
// anything. When either stage fails, steps is left unchanged.
bool RunRecipe(const CryptogramRecipe& recipe, const CryptogramInput& input, KcvMethod kcvMethod,
               CryptogramSteps& steps, std::string& problem) {
    std::string data = input.data;
    if (input.fromObjects && !BuildCryptogramData(input.card, recipe.data, data)) {
        // The length a rule takes is where its last part ends: the counters begin at the 11th byte
        // and run for 8, so Cvr6Counters takes 10 + 8 = 18, and a 9F10 of 7 bytes is refused.
        problem = "9F10 has " + std::to_string(input.card.iad.size()) + " bytes, " +
                  DataRuleText(recipe.data) + " takes " +
                  std::to_string(DataRuleIadBytes(recipe.data));
        return false;
    }
    if (!DeriveRecipeKeys(recipe, input, kcvMethod, steps, problem)) return false;
    steps.data = data;
    // The padded form is kept only to be shown. The MAC call below gets the unpadded data together
    // with the padding method.
    steps.padded = MacPadded(recipe.padding, data);
    ApplicationCryptogram(steps.sessionKey, data, recipe.padding, steps.cryptogram);
    return true;
}

std::string CardKeyText(const CryptogramRecipe& recipe, const CryptogramInput& input) {
    if (!input.fromImk) return "given";
    std::string text = UdkOptionText(recipe.option);
    // Option B gives the same key as A for a short PAN, so the note tells the reader why both
    // options show one check value.
    if (recipe.option == UdkOption::B && !OptionBDiffers(input.pan))
        text += ", the same as A for a PAN of 16 digits or fewer";
    return text + ", PSN " + input.psn;
}

std::vector<RecipeStep> ExplainRecipe(const std::string& versionName,
                                      const CryptogramRecipe& recipe, const CryptogramInput& input,
                                      const CryptogramSteps& steps, KcvMethod kcvMethod) {
    const std::string method = KcvMethodName(kcvMethod);
    // The version row has no bytes, which makes RecipeStepLine print its note alone.
    std::vector<RecipeStep> lines{
        {"version", "", versionName + ": " + RecipeText(recipe, input.session.tree)},
        {"UDK KCV", steps.cardKeyKcv, CardKeyText(recipe, input) + "; " + method}};
    // R is left out when the session method has none, rather than shown as an empty row.
    if (!steps.diversifier.empty()) lines.push_back({"session key R", steps.diversifier, ""});
    lines.push_back({"session key KCV", steps.sessionKeyKcv,
                     SessionMethodText(recipe.session, input.session.tree) + "; " + method +
                         "; the key as derived, parity not adjusted"});
    lines.push_back({"data", steps.data, ""});
    lines.push_back(
        {"padded data", steps.padded,
         recipe.padding == ZeroPadding ? "padding method 1, zeros" : "padding method 2, 80 00 .."});
    lines.push_back({"method", "",
                     std::string("ISO/IEC 9797-1 algorithm 3 (retail MAC) under the ") +
                         (recipe.session == SessionMethod::None ? "card key" : "session key")});
    lines.push_back({"ARQC", steps.cryptogram, ""});
    return lines;
}

std::string RecipeStepLine(const RecipeStep& step, const std::string& bytesText) {
    const std::string line = step.label + ": ";
    // The step's own bytes only decide the form; what is printed is bytesText. A step with both
    // gives "label: BYTES (note)", one without a note "label: BYTES".
    if (step.bytes.empty()) return line + step.note;
    return step.note.empty() ? line + bytesText : line + bytesText + " (" + step.note + ")";
}

bool RunArpc(const CryptogramRecipe& recipe, const CryptogramSteps& steps, const ArpcInput& input,
             std::string& arpc, std::string& problem) {
    // A reference rather than a copy, so there is no further key string to wipe here.
    const std::string& key = recipe.arpcKey == ArpcKey::CardKey ? steps.cardKey : steps.sessionKey;
    // Any method number other than 2 runs as method 1. Method 1 reads arc and ignores csu and
    // proprietary; method 2 does the reverse.
    const CryptogramFault fault =
        recipe.arpcMethod == 2 ? ArpcMethod2(key, input.arqc, input.csu, input.proprietary, arpc)
                               : ArpcMethod1(key, input.arqc, input.arc, arpc);
    // Written on success too, with the text for None, so callers must go by the return value.
    problem = CryptogramFaultText(fault);
    return fault == CryptogramFault::None;
}

std::vector<RecipeStep> ExplainArpc(const std::string& versionName, const CryptogramRecipe& recipe,
                                    const CryptogramInput& input, const CryptogramSteps& steps,
                                    const ArpcInput& arpcInput, const std::string& arpc,
                                    KcvMethod kcvMethod) {
    const std::string method = KcvMethodName(kcvMethod);
    std::vector<RecipeStep> lines{
        {"version", "", versionName + ": ARPC " + ArpcText(recipe)},
        {"UDK KCV", steps.cardKeyKcv, CardKeyText(recipe, input) + "; " + method}};
    // Under the card key the session key plays no part in the ARPC, so its check value is left
    // out.
    if (recipe.arpcKey == ArpcKey::SessionKey)
        lines.push_back({"session key KCV", steps.sessionKeyKcv,
                         SessionMethodText(recipe.session, input.session.tree) + "; " + method});
    // Shows the input before padding, joined in the order the MAC takes it; the note names the
    // padding.
    if (recipe.arpcMethod == 2)
        lines.push_back({"MAC input", arpcInput.arqc + arpcInput.csu + arpcInput.proprietary,
                         "ARQC, CSU, proprietary data; padding method 2"});
    else
        lines.push_back(
            {"enciphered block", ArpcMethod1Block(arpcInput.arqc, arpcInput.arc), "ARQC xor ARC"});
    lines.push_back({"ARPC", arpc, ""});
    return lines;
}

// Both arguments are raw bytes, turned to hex here; passing hex text would encode it twice.
std::string ArqcMismatchText(const std::string& expected, const std::string& computed) {
    return "the ARQC does not verify: expected " + BytesToHex(expected) + ", computed " +
           BytesToHex(computed);
}

}  // namespace keymint
