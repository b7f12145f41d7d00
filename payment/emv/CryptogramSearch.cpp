// SPDX-License-Identifier: Apache-2.0
#include "payment/emv/CryptogramSearch.h"

#include <algorithm>

#include "cipher/SecureWipe.h"

namespace keymint {

namespace {

// Finds the recipes behind a known cryptogram by brute force. Lists of card key, session key and
// data choices are made from what the input can support, and SearchRecipes runs their full product
// with both paddings, comparing each result with the ARQC. The same lists feed the report of what
// was tried, so the report and the loops agree. Each hit is matched against the version table to
// name it, and the text functions then put the results into words.
struct CardKeyTry {
    UdkOption option;
    std::string psn;
};

// The tree matters only for Emv2000; the other methods carry a default one.
struct SessionTry {
    SessionMethod method;
    EmvTree tree;
};

// "a, b and c"
std::string Joined(const std::vector<std::string>& parts) {
    std::string text;
    // With three parts the separators are none, ", " and " and "; with two, the second part is
    // already the last, giving "a and b".
    for (std::size_t i = 0; i < parts.size(); ++i)
        text += (i == 0 ? "" : i + 1 == parts.size() ? " and " : ", ") + parts[i];
    return text;
}

// Compares only the columns that shape the ARQC. The ARPC and script columns cannot be told from
// it, which is why visa-18 and visa-22 come out together.
std::vector<std::string> VersionsOf(const RecipeMatch& match, bool fromImk) {
    std::vector<std::string> names;
    for (const CryptogramVersion& version : CryptogramVersions()) {
        const CryptogramRecipe& r = version.recipe;
        // The option is no evidence when the card key was given or when A and B yield the same
        // key. For example, a short PAN, data as given, a common session key and padding 2 name
        // visa-18, visa-22, mc-20 and mc-21.
        const bool option = !fromImk || match.optionsAgree || r.option == match.recipe.option;
        const bool data = match.recipe.data == DataRule::AsGiven || r.data == match.recipe.data;
        if (option && data && r.session == match.recipe.session &&
            r.padding == match.recipe.padding)
            names.emplace_back(version.name);
    }
    return names;
}

std::vector<CardKeyTry> CardKeyTries(const CryptogramInput& input) {
    // The empty PSN marks a card key that was given, and MatchText relies on it. Option A only
    // fills the field.
    if (!input.fromImk) return {{UdkOption::A, ""}};
    std::vector<CardKeyTry> tries;
    std::vector<UdkOption> options{UdkOption::A};
    // For a short PAN, B would repeat the keys of A and report each match twice.
    if (OptionBDiffers(input.pan)) options.push_back(UdkOption::B);
    for (const UdkOption option : options) {
        tries.push_back({option, input.psn});
        // Skipped when the PSN is already 00, so no key is tried twice. A long PAN with PSN 01
        // gives four tries, a short one with 00 just one.
        if (input.psn != "00") tries.push_back({option, "00"});
    }
    return tries;
}

std::vector<SessionTry> SessionTries(const CryptogramInput& input) {
    std::vector<SessionTry> tries{{SessionMethod::None, {}}, {SessionMethod::Common, {}}};
    if (input.session.un.size() == kUnBytes) tries.push_back({SessionMethod::Mastercard, {}});
    // Branch 2 with height 16 and branch 4 with height 8 both have 65,536 leaves, one for each
    // value of a 2-byte ATC.
    for (const unsigned branch : {2U, 4U}) {
        EmvTree tree;
        tree.branch = branch;
        tree.height = DefaultTreeHeight(branch);
        tries.push_back({SessionMethod::Emv2000, tree});
    }
    return tries;
}

// Rules that need more of 9F10 than there is are dropped here, so a short 9F10 narrows the search
// instead of failing it.
std::vector<DataRule> DataTries(const CryptogramInput& input) {
    if (!input.fromObjects) return {DataRule::AsGiven};
    std::vector<DataRule> rules;
    for (const DataRule rule :
         {DataRule::Cvr4, DataRule::WholeIad, DataRule::Cvr6, DataRule::Cvr6Counters})
        if (input.card.iad.size() >= DataRuleIadBytes(rule)) rules.push_back(rule);
    return rules;
}

std::vector<std::string> TriedLines(const CryptogramInput& input,
                                    const std::vector<CardKeyTry>& cardKeys,
                                    const std::vector<SessionTry>& sessions,
                                    const std::vector<DataRule>& rules) {
    std::vector<std::string> keys;
    for (const CardKeyTry& t : cardKeys)
        keys.push_back(input.fromImk ? UdkOptionText(t.option) + " with PSN " + t.psn
                                     : std::string("the card key given"));
    std::vector<std::string> methods;
    for (const SessionTry& t : sessions) methods.push_back(SessionMethodText(t.method, t.tree));
    std::vector<std::string> data;
    for (const DataRule rule : rules) data.emplace_back(DataRuleText(rule));
    std::vector<std::string> lines{
        "tried card keys: " + Joined(keys), "tried session keys: " + Joined(methods),
        "tried padding: " + PaddingText(ZeroPadding) + " and " + PaddingText(BitPadding),
        "tried data: " + Joined(data)};
    if (input.fromImk && !OptionBDiffers(input.pan))
        lines.emplace_back(
            "not tried: option B, which is option A for a PAN of 16 digits or fewer");
    if (input.session.un.size() != kUnBytes)
        lines.emplace_back("not tried: the Mastercard session key, which takes a UN");
    // Must list the same rules as DataTries, or a rule could be skipped without being reported.
    for (const DataRule rule :
         {DataRule::Cvr4, DataRule::WholeIad, DataRule::Cvr6, DataRule::Cvr6Counters}) {
        if (input.fromObjects && input.card.iad.size() < DataRuleIadBytes(rule))
            lines.push_back(std::string("not tried: ") + DataRuleText(rule) + ", 9F10 has " +
                            std::to_string(input.card.iad.size()) + " bytes");
    }
    return lines;
}

}  // namespace

// True means that the search ran, not that it found something: no match is true with matches
// empty. On false, triedLines is already filled.
bool SearchRecipes(const CryptogramInput& input, const std::string& arqc, KcvMethod kcvMethod,
                   RecipeSearch& search, std::string& problem) {
    search = {};
    const std::vector<CardKeyTry> cardKeys = CardKeyTries(input);
    const std::vector<SessionTry> sessions = SessionTries(input);
    const std::vector<DataRule> rules = DataTries(input);
    search.triedLines = TriedLines(input, cardKeys, sessions, rules);
    const bool optionsAgree = input.fromImk && !OptionBDiffers(input.pan);
    for (const CardKeyTry& cardKey : cardKeys) {
        CryptogramInput keyed = input;
        // For a given card key the try has no PSN, so the input's own stays in place.
        keyed.psn = cardKey.psn.empty() ? input.psn : cardKey.psn;
        for (const SessionTry& session : sessions) {
            keyed.session.tree = session.tree;
            CryptogramRecipe recipe;
            recipe.option = cardKey.option;
            recipe.session = session.method;
            // Declared inside the loop so that each pair's keys are wiped before the next pair is
            // derived.
            CryptogramSteps keys;
            // One failed derivation ends the whole search. The early return has to wipe the copied
            // master key itself, as the wipe after the loop is not reached.
            if (!DeriveRecipeKeys(recipe, keyed, kcvMethod, keys, problem)) {
                keyed.Wipe();
                return false;
            }
            // Data and padding do not affect the keys, so one derivation serves all the
            // combinations below.
            for (const DataRule rule : rules) {
                std::string data = input.data;
                // The result can be ignored because DataTries kept only rules that this 9F10 is
                // long enough for.
                if (input.fromObjects) BuildCryptogramData(input.card, rule, data);
                for (const TMacPadding padding : {ZeroPadding, BitPadding}) {
                    // Counts every MAC made: 4 card keys, 5 session keys, 4 data rules and 2
                    // paddings make 160.
                    ++search.tried;
                    std::string cryptogram;
                    ApplicationCryptogram(keys.sessionKey, data, padding, cryptogram);
                    // Compares raw bytes, so arqc must not be hex text. The loop goes on after a
                    // hit, since several recipes may give the same cryptogram.
                    if (cryptogram != arqc) continue;
                    RecipeMatch match;
                    match.recipe = recipe;
                    match.recipe.data = rule;
                    match.recipe.padding = padding;
                    match.tree = session.tree;
                    match.optionsAgree = optionsAgree;
                    match.psn = cardKey.psn;
                    // Comes after the recipe fields and optionsAgree are set, because VersionsOf
                    // reads them.
                    match.versions = VersionsOf(match, input.fromImk);
                    match.cardKeyKcv = keys.cardKeyKcv;
                    match.sessionKeyKcv = keys.sessionKeyKcv;
                    search.matches.push_back(match);
                }
            }
        }
        keyed.Wipe();
    }
    return true;
}

std::string MatchText(const RecipeMatch& match) {
    std::string text = match.versions.empty() ? "custom" : Joined(match.versions);
    text += " (";
    if (match.psn.empty()) {
        text += "the card key given";
    } else {
        text +=
            match.optionsAgree ? "option A = B for this PAN" : UdkOptionText(match.recipe.option);
        text += ", PSN " + match.psn;
    }
    return text + ", " + SessionMethodText(match.recipe.session, match.tree) + ", " +
           PaddingText(match.recipe.padding) + ", " + DataRuleText(match.recipe.data) + ")";
}

std::string MatchVersionsText(const std::vector<RecipeMatch>& matches) {
    std::vector<std::string> names;
    for (const RecipeMatch& match : matches) {
        std::vector<std::string> versions = match.versions;
        // Works on a copy, so the match itself keeps its empty list, which is what marks it as
        // custom.
        if (versions.empty()) versions.emplace_back("custom");
        for (const std::string& name : versions)
            if (std::find(names.begin(), names.end(), name) == names.end()) names.push_back(name);
    }
    return Joined(names);
}

std::string NoMatchText(const RecipeSearch& search) {
    return "none of the " + std::to_string(search.tried) + " recipes tried made it";
}

}  // namespace keymint
