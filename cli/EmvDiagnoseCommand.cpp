// SPDX-License-Identifier: Apache-2.0
#include "cli/EmvDiagnoseCommand.h"

#include "cli/CliCommandFrame.h"
#include "cli/EmvCardInput.h"
#include "cli/JsonValue.h"
#include "payment/emv/CryptogramSearch.h"

namespace keymint {

namespace {

// Finds which recipe made a given cryptogram by handing the card's data, the cryptogram and the
// master key to SearchRecipes. RunEmvDiagnose checks the options, reads the key after the other
// values and wipes it as soon as the search returns. A search that could not run is a failure with
// a single message, while one that ran without a match also lists what was tried. Matches are
// printed as lines or, through MatchJson, as JSON, and the exit code depends on whether there was
// one, not on the output form.
const char kEmvDiagnoseUsage[] =
    "Usage: keymint-cli emv diagnose (--imk ... --pan PAN [--psn NN] | --mk ...)\n"
    "                                --arqc HEX (--data HEX --atc HEX [--un HEX] |\n"
    "                                --tlv HEX) [OPTION]...\n"
    "Which recipe made a cryptogram that does not match: it tries every\n"
    "combination of the card key's derivation (option A, and B for a PAN of more\n"
    "than 16 digits; the PSN as given and 00), session key (none, common,\n"
    "Mastercard with a UN, the EMV2000 tree of branch 2 and 4), padding (1 and 2)\n"
    "and data (each part of 9F10 that a version takes, from --tlv; or the data as\n"
    "given), and prints each one that made it with every version whose recipe it\n"
    "is: \"made by: visa-18 and visa-22 (option A = B for this PAN, PSN 00, common\n"
    "session key, padding 2, the whole 9F10)\". Keys and card data as \"emv arqc\".\n"
    "  --arqc HEX              the card's cryptogram (8 bytes)\n"
    "  --json                  print one JSON object\n"
    "  --format FORMAT         check values as spaced (default), hex or base64\n"
    "Exit status: 0 a recipe made it; 1 none did (what was tried is then written\n"
    "on standard error), or bad input, or a KCV that does not match; 2 wrong usage.\n";

// There are no version or tree options here, unlike in "emv arqc", because the recipe is what the
// search has to find.
const CommandShape kEmvDiagnoseShape{
    .name = "emv diagnose",
    .usage = kEmvDiagnoseUsage,
    .options = JoinOptions({EmvKeyOptionList(EmvKeyChoice::Either),
                            DataOptions(),
                            {{"--arqc", true}, {"--json", false}}}),
    .readsText = true,
    .printsBytes = true};

// An empty PSN becomes null, so a reader can tell it from a PSN of 00. Both arms are wrapped in
// JsonValue because the conditional operator needs a common type. Padding is told by comparing
// with ZeroPadding: that one gives 1 and anything else gives 2, so a third padding would need a
// case of its own.
JsonValue MatchJson(const RecipeMatch& match, ByteFormat format) {
    return {{"versions", match.versions},
            {"recipe", MatchText(match)},
            {"option", UdkOptionName(match.recipe.option)},
            {"psn", match.psn.empty() ? JsonValue(nullptr) : JsonValue(match.psn)},
            {"session", SessionMethodName(match.recipe.session)},
            {"padding", match.recipe.padding == ZeroPadding ? 1 : 2},
            {"data", DataRuleText(match.recipe.data)},
            {"udk_kcv", FormatBytes(match.cardKeyKcv, format)},
            {"session_key_kcv", FormatBytes(match.sessionKeyKcv, format)}};
}

}  // namespace

int RunEmvDiagnose(const std::vector<std::string>& args, CliStreams& io) {
    const CommandShape& shape = kEmvDiagnoseShape;
    ParsedArguments parsed;
    int exitCode = kExitOk;
    if (!PrepareCommand(shape, args, io, parsed, exitCode) ||
        !CheckJsonFormat(shape, parsed, io, exitCode) ||
        !CheckOneStandardInput(shape, parsed, io, exitCode))
        return exitCode;
    if (FormatOf(parsed, ByteFormat::Spaced) == ByteFormat::Raw)
        return UsageError(io, shape, "--format takes spaced, hex or base64 here");
    // Tested before anything is read, so a forgotten --arqc is a usage error and the key is not
    // asked for.
    if (!parsed.Has("--arqc")) return UsageError(io, shape, "--arqc HEX is missing");
    CryptogramInput input;
    std::string arqc;
    if (!ReadCardInput(shape, parsed, io, input, exitCode) ||
        !ReadSizedHex(shape, parsed, io, "--arqc", kCryptogramBytes,
                      CryptogramFaultText(CryptogramFault::CryptogramLength), arqc, exitCode) ||
        !ReadEmvKey(shape, parsed, io, EmvKeyChoice::Either, input, exitCode))
        return exitCode;

    const KcvMethod method = KcvMethodOf(parsed, KeyType::Tdes);
    RecipeSearch search;
    std::string problem;
    // False means that the search could not be run, with the reason in problem. Finding no recipe
    // is not a fault here: it returns true with matches empty.
    const bool searched = SearchRecipes(input, arqc, method, search, problem);
    input.Wipe();
    if (!searched) return Failure(io, shape.name, problem);

    const bool found = !search.matches.empty();
    const ByteFormat format = FormatOf(parsed, ByteFormat::Spaced);
    if (parsed.Has("--json")) {
        JsonValue matches = JsonValue::array();
        for (const RecipeMatch& match : search.matches) matches.push_back(MatchJson(match, format));
        JsonValue report{
            {"tried", search.tried}, {"kcv_method", KcvMethodName(method)}, {"made_by", matches}};
        // Present only when nothing matched, as the plain output also lists the tries only in that
        // case.
        if (!found) report["what_was_tried"] = search.triedLines;
        io.out << report.dump(2) << "\n";
        // The JSON form keeps the exit code of the plain one, so a script can test the result
        // without parsing the report.
        return found ? kExitOk : kExitFailure;
    }
    if (found) {
        for (const RecipeMatch& match : search.matches)
            io.out << "made by: " << MatchText(match) << "\n";
        return kExitOk;
    }
    // Standard output stays empty when no recipe matched. Each line on standard error repeats the
    // command's name, so it can still be placed when mixed with other output.
    io.err << "keymint-cli " << shape.name << ": " << NoMatchText(search) << "\n";
    for (const std::string& line : search.triedLines)
        io.err << "keymint-cli " << shape.name << ": " << line << "\n";
    return kExitFailure;
}

}  // namespace keymint
