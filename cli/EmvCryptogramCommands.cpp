// SPDX-License-Identifier: Apache-2.0
#include "cli/EmvCryptogramCommands.h"

#include "cipher/SecureWipe.h"
#include "cli/CliCommandFrame.h"
#include "cli/EmvCardInput.h"
#include "cli/JsonValue.h"

namespace keymint {

namespace {

// Computes an EMV application cryptogram, or the issuer's answer to one, from a master key and
// command-line data. Both commands start in PrepareRecipe, which turns --cvn into a
// CryptogramRecipe and, for an EMV2000 session key, reads the tree straight into the
// CryptogramInput. Each then checks which options go together, reads the sized hex values, and
// reads the master key last. The core fills a CryptogramSteps, from which the plain, --explain and
// --json outputs are printed. The explanation is built before input.Wipe(), and the wipe comes
// before the result is looked at, so a failed computation passes through it too.
const char kArqcUsage[] =
    "Usage: keymint-cli emv arqc (--imk HEX|--imk-file FILE|--imk-env NAME --pan PAN\n"
    "                            [--psn NN] | --mk HEX|--mk-file FILE|--mk-env NAME)\n"
    "                            --cvn VERSION (--data HEX --atc HEX [--un HEX] |\n"
    "                            --tlv HEX) [--verify HEX] [--explain] [OPTION]...\n"
    "The application cryptogram (ARQC) by a version's recipe:\n"
    "  visa-10           option A, no session key, the CVR, padding 1\n"
    "  visa-18, visa-22  option B, common session key, the whole 9F10, padding 2\n"
    "  mc-16, mc-17      option A, Mastercard session key (the UN), the CVR (and\n"
    "                    the counters), padding 2\n"
    "  mc-20, mc-21      option A, common session key, as mc-16, mc-17\n"
    "  custom            --session none|common|mastercard|emv2000, --padding 1|2,\n"
    "                    [--option a|b] [--branch 2|4 --height N --iv HEX], over\n"
    "                    the data as given\n"
    "The MAC is ISO/IEC 9797-1 algorithm 3; padding 2 always adds 80 00 ...\n"
    "  --imk ..., --pan, --psn  the issuer master key, the PAN and PSN (default 00)\n"
    "  --mk HEX, --mk-file FILE, --mk-env NAME\n"
    "                          the card's master key instead\n"
    "  --expect-kcv HEX        run only when the key given has this check value\n"
    "  --kcv-method METHOD     check values by zeros (default) or cmac\n"
    "  --data HEX              the data, finished; with --atc (2 bytes) and, for\n"
    "                          the Mastercard session key, --un (4 bytes)\n"
    "  --tlv HEX               the card's objects (9F02 9F03 9F1A 95 5F2A 9A 9C\n"
    "                          9F37 82 9F36 9F10, any order), built in the\n"
    "                          version's order\n"
    "  --verify HEX            check the card's ARQC against the one computed\n"
    "  --explain               print the recipe: check values, data, padding\n"
    "  --json                  print one JSON object\n"
    "  --format FORMAT         bytes as spaced (default), hex or base64\n"
    "  --lenient               read hex text as the window does\n"
    "Exit status: 0 done, or the ARQC verifies; 1 bad input (a PAN, ATC, UN or\n"
    "key of the wrong length, a missing tag) or a KCV that does not match; 2\n"
    "wrong usage; 4 --verify: the ARQC does not verify.\n";

const char kArpcUsage[] =
    "Usage: keymint-cli emv arpc (--imk ... --pan PAN [--psn NN] | --mk ...)\n"
    "                            --cvn VERSION --atc HEX [--un HEX] --arqc HEX\n"
    "                            (--arc HEX | --csu HEX [--proprietary HEX])\n"
    "                            [OPTION]...\n"
    "The issuer's ARPC to an ARQC, by the version's method and key:\n"
    "  method 1  3DES(ARQC xor ARC 00 ..), 8 bytes, --arc (2 bytes): visa-10,\n"
    "            mc-16 and mc-17 under the card key, mc-20 and mc-21 under the\n"
    "            session key\n"
    "  method 2  the MAC of ARQC, CSU and proprietary data, 4 bytes, --csu (4\n"
    "            bytes), --proprietary (up to 8): visa-18 and visa-22, under\n"
    "            the session key\n"
    "With --cvn custom (see \"emv arqc\"), --arc or --csu chooses the method, under\n"
    "the session key. Keys and options as \"emv arqc\", and --explain, --json,\n"
    "--format.\n"
    "Exit status: 0 done; 1 bad input or a KCV that does not match; 2 wrong usage.\n";

// Both shapes below copy this list while the unit's globals are being initialized, which happens
// in order of definition. It has to stay above them, or JoinOptions would read a vector that is
// not yet constructed.
const std::vector<KnownOption> kCryptogramOutputOptions{{"--explain", false}, {"--json", false}};

const CommandShape kArqcShape{.name = "emv arqc",
                              .usage = kArqcUsage,
                              .options = JoinOptions({EmvKeyOptionList(EmvKeyChoice::Either),
                                                      VersionOptions(),
                                                      DataOptions(),
                                                      TreeOptions(),
                                                      kCryptogramOutputOptions,
                                                      {{"--verify", true}}}),
                              .readsText = true,
                              .printsBytes = true};

// DataOptions is left out because an ARPC is made from the ARQC and not from the card's data. The
// ATC and UN are still needed for the session key, so --atc and --un are listed here by
// themselves.
const CommandShape kArpcShape{.name = "emv arpc",
                              .usage = kArpcUsage,
                              .options = JoinOptions({EmvKeyOptionList(EmvKeyChoice::Either),
                                                      VersionOptions(),
                                                      TreeOptions(),
                                                      kCryptogramOutputOptions,
                                                      {{"--atc", true},
                                                       {"--un", true},
                                                       {"--arqc", true},
                                                       {"--arc", true},
                                                       {"--csu", true},
                                                       {"--proprietary", true}}}),
                              .readsText = true,
                              .printsBytes = true};

// The version's recipe, the tree of a custom emv2000 one; usage errors for
// options that do not fit it.
bool PrepareRecipe(const CommandShape& shape, const std::vector<std::string>& args, CliStreams& io,
                   ParsedArguments& parsed, CryptogramRecipe& recipe, std::string& name,
                   EmvTree& tree, int& exitCode) {
    // PrepareCommand comes first because it fills parsed, which the other three read. The chain
    // stops at the first that fails, with exitCode already set, so the caller just returns it and
    // the user sees one fault at a time.
    if (!PrepareCommand(shape, args, io, parsed, exitCode) ||
        !CheckJsonFormat(shape, parsed, io, exitCode) ||
        !CheckOneStandardInput(shape, parsed, io, exitCode) ||
        !ReadVersion(shape, parsed, io, recipe, name, exitCode))
        return false;
    // Results are printed here as lines of text or within labelled steps, where raw bytes could
    // not be told from the text around them.
    if (FormatOf(parsed, ByteFormat::Spaced) == ByteFormat::Raw) {
        exitCode = UsageError(io, shape, "--format takes spaced, hex or base64 here");
        return false;
    }
    // Tree options with another session method are refused rather than ignored. For example, --cvn
    // visa-18 --height 8 is a usage error, since visa-18 takes the common session key.
    const bool treeOption = parsed.Has("--branch") || parsed.Has("--height") || parsed.Has("--iv");
    if (treeOption && recipe.session != SessionMethod::Emv2000) {
        exitCode = UsageError(io, shape, "--branch, --height and --iv go with --session emv2000");
        return false;
    }
    // For a session method other than Emv2000 this is true at once and the tree keeps its initial
    // values. ReadTree runs, and can fail, only for Emv2000.
    return recipe.session != SessionMethod::Emv2000 || ReadTree(shape, parsed, io, tree, exitCode);
}

void PrintSteps(CliStreams& io, const std::vector<RecipeStep>& steps, ByteFormat format) {
    for (const RecipeStep& step : steps) io.out << StepLine(step, format) << "\n";
}

}  // namespace

// Returns kExitOk when the cryptogram is made and either no --verify was given or it matches,
// kExitCheckFailed when it differs, and the codes for usage or failure when the input does not
// allow a computation.
int RunEmvArqc(const std::vector<std::string>& args, CliStreams& io) {
    const CommandShape& shape = kArqcShape;
    ParsedArguments parsed;
    CryptogramRecipe recipe;
    std::string name;
    CryptogramInput input;
    int exitCode = kExitOk;
    if (!PrepareRecipe(shape, args, io, parsed, recipe, name, input.session.tree, exitCode))
        return exitCode;
    // A recipe that takes finished data has no order of its own in which to build the card's
    // objects into a block, so --tlv would leave it with nothing defined to run the MAC over.
    if (TakesFinishedData(recipe) && parsed.Has("--tlv"))
        return UsageError(io, shape, "--cvn custom takes the finished --data, not --tlv");
    // The Mastercard session key is derived from the UN as well as the ATC. Only --data is checked
    // here, because with --tlv the UN can come among the objects, as 9F37.
    if (recipe.session == SessionMethod::Mastercard && parsed.Has("--data") && !parsed.Has("--un"))
        return UsageError(io, shape, name + " takes the UN for its session key: --un HEX");
    if (!ReadCardInput(shape, parsed, io, input, exitCode)) return exitCode;
    // Stays empty unless --verify is given. ReadSizedHex accepts exactly kCryptogramBytes, so a
    // value that was read is never empty, and the code below can take empty to mean that no check
    // was asked for.
    std::string expected;
    if (parsed.Has("--verify") &&
        !ReadSizedHex(shape, parsed, io, "--verify", kCryptogramBytes,
                      CryptogramFaultText(CryptogramFault::CryptogramLength), expected, exitCode))
        return exitCode;
    // The key is read after everything else, so a fault in the options, the card data or --verify
    // returns before masterKey is filled.
    if (!ReadEmvKey(shape, parsed, io, EmvKeyChoice::Either, input, exitCode)) return exitCode;

    const KcvMethod method = KcvMethodOf(parsed, KeyType::Tdes);
    CryptogramSteps steps;
    std::string problem;
    const bool made = RunRecipe(recipe, input, method, steps, problem);
    // ExplainRecipe reads input, so it has to run before the wipe below. It is built whether or
    // not --explain is given, and stays empty when the recipe failed.
    const std::vector<RecipeStep> explained =
        made ? ExplainRecipe(name, recipe, input, steps, method) : std::vector<RecipeStep>{};
    input.Wipe();
    // The failure is reported only after the wipe. Returning as soon as RunRecipe fails would
    // leave the master key in memory.
    if (!made) return Failure(io, shape.name, problem);

    const ByteFormat format = FormatOf(parsed, ByteFormat::Spaced);
    // True as well when no --verify was given, so the output and the exit code below need no
    // separate case for it.
    const bool verifies = expected.empty() || expected == steps.cryptogram;
    // --json is tested first and wins when --explain is given too. Both forms print the computed
    // values even when the check fails.
    if (parsed.Has("--json")) {
        // RecipeText reads the tree after input.Wipe(), so Wipe has to leave session.tree as it
        // is.
        JsonValue report{{"version", name},
                         {"recipe", RecipeText(recipe, input.session.tree)},
                         {"udk_kcv", FormatBytes(steps.cardKeyKcv, format)}};
        // The member "r" is there only when the derivation left a diversifier. Otherwise it is
        // absent, not an empty string.
        if (!steps.diversifier.empty()) report["r"] = FormatBytes(steps.diversifier, format);
        report["session_key_kcv"] = FormatBytes(steps.sessionKeyKcv, format);
        report["kcv_method"] = KcvMethodName(method);
        report["data"] = FormatBytes(steps.data, format);
        report["padded_data"] = FormatBytes(steps.padded, format);
        report["cryptogram"] = FormatBytes(steps.cryptogram, format);
        // Left out when no check was asked for, so a reader can tell "not checked" from false.
        if (!expected.empty()) report["verified"] = verifies;
        io.out << report.dump(2) << "\n";
    } else if (parsed.Has("--explain")) {
        PrintSteps(io, explained, format);
    } else if (verifies) {
        // Without --json or --explain, a cryptogram that does not match leaves standard output
        // empty, so a script that reads it does not pick up a value the check has refused.
        io.out << FormatBytes(steps.cryptogram, format) << "\n";
    }
    if (verifies) return kExitOk;
    // The mismatch is told on standard error in all three output forms, which keeps the JSON on
    // standard output parseable. The exit code differs from that of bad input, so a caller can
    // tell a wrong ARQC from a run that could not be made.
    io.err << "keymint-cli " << shape.name << ": " << ArqcMismatchText(expected, steps.cryptogram)
           << "\n";
    return kExitCheckFailed;
}

// Takes the same recipe and keys as RunEmvArqc but computes no ARQC: the one given with --arqc is
// used as it stands and is not checked against the card's data.
int RunEmvArpc(const std::vector<std::string>& args, CliStreams& io) {
    const CommandShape& shape = kArpcShape;
    ParsedArguments parsed;
    CryptogramRecipe recipe;
    std::string name;
    CryptogramInput input;
    int exitCode = kExitOk;
    if (!PrepareRecipe(shape, args, io, parsed, recipe, name, input.session.tree, exitCode))
        return exitCode;
    // A custom recipe gets its ARPC method from whether --csu is given. This can change
    // recipe.arpcMethod, so method2 must be read after it.
    SettleArpcMethod(recipe, parsed.Has("--csu"));
    const bool method2 = recipe.arpcMethod == 2;
    std::string problem;
    // The first fault found is the one reported, and later tests rely on earlier ones. Comparing
    // the two Has results catches both --arc and --csu as well as neither, so after it exactly one
    // is given. The next test then finds the wrong one for the version: visa-18 with --arc has
    // method2 true and no --csu, which gives "visa-18 makes its ARPC by method 2: give --csu HEX".
    if (!parsed.Has("--atc") || !parsed.Has("--arqc"))
        problem = "--atc HEX and --arqc HEX are needed";
    else if (parsed.Has("--arc") == parsed.Has("--csu"))
        problem = "give --arc HEX (method 1) or --csu HEX (method 2)";
    else if (method2 != parsed.Has("--csu"))
        problem = name + " makes its ARPC by method " + std::to_string(recipe.arpcMethod) +
                  (method2 ? ": give --csu HEX" : ": give --arc HEX");
    else if (parsed.Has("--proprietary") && !method2)
        problem = "--proprietary goes with --csu (method 2)";
    else if (recipe.session == SessionMethod::Mastercard && !parsed.Has("--un"))
        problem = name + " takes the UN for its session key: --un HEX";
    if (!problem.empty()) return UsageError(io, shape, problem);

    ArpcInput arpcInput;
    SessionInput& session = input.session;
    // The chain stops at the first value that cannot be read. Only the method's own value, ARC or
    // CSU, is read, and the other stays empty in arpcInput. A UN is checked for its length
    // whenever it is given, even if the recipe has no use for it. The proprietary data goes
    // through ReadHexOption because its length may vary.
    if (!ReadSizedHex(shape, parsed, io, "--atc", kAtcBytes,
                      EmvKeyFaultText(EmvKeyFault::AtcLength), session.atc, exitCode) ||
        (parsed.Has("--un") &&
         !ReadSizedHex(shape, parsed, io, "--un", kUnBytes, EmvKeyFaultText(EmvKeyFault::UnLength),
                       session.un, exitCode)) ||
        !ReadSizedHex(shape, parsed, io, "--arqc", kCryptogramBytes,
                      CryptogramFaultText(CryptogramFault::CryptogramLength), arpcInput.arqc,
                      exitCode) ||
        (!method2 &&
         !ReadSizedHex(shape, parsed, io, "--arc", kArcBytes,
                       CryptogramFaultText(CryptogramFault::ArcLength), arpcInput.arc, exitCode)) ||
        (method2 &&
         !ReadSizedHex(shape, parsed, io, "--csu", kCsuBytes,
                       CryptogramFaultText(CryptogramFault::CsuLength), arpcInput.csu, exitCode)) ||
        (parsed.Has("--proprietary") &&
         !ReadHexOption(shape, parsed, io, "--proprietary", arpcInput.proprietary, exitCode)))
        return exitCode;
    // Only the upper bound needs a test: 8 bytes pass and 9 fail. This is a bad value and not a
    // wrong use of options, so it ends with Failure and not UsageError.
    if (arpcInput.proprietary.size() > kProprietaryMaxBytes)
        return Failure(io, shape.name,
                       "--proprietary: " + ByteCount(arpcInput.proprietary.size()) + ", " +
                           CryptogramFaultText(CryptogramFault::ProprietaryLength));
    if (!ReadEmvKey(shape, parsed, io, EmvKeyChoice::Either, input, exitCode)) return exitCode;

    const KcvMethod method = KcvMethodOf(parsed, KeyType::Tdes);
    CryptogramSteps steps;
    std::string arpc;
    // DeriveRecipeKeys fills steps with what RunArpc works from, so the order is fixed. If it
    // fails, RunArpc is skipped and problem keeps the text of the first fault.
    const bool made = DeriveRecipeKeys(recipe, input, method, steps, problem) &&
                      RunArpc(recipe, steps, arpcInput, arpc, problem);
    const std::vector<RecipeStep> explained =
        made ? ExplainArpc(name, recipe, input, steps, arpcInput, arpc, method)
             : std::vector<RecipeStep>{};
    input.Wipe();
    if (!made) return Failure(io, shape.name, problem);

    const ByteFormat format = FormatOf(parsed, ByteFormat::Spaced);
    if (parsed.Has("--json")) {
        // "key" names the key the ARPC was made under, while both check values are listed either
        // way. For visa-10 it is "card key", so udk_kcv is the one to compare.
        JsonValue report{{"version", name},
                         {"method", recipe.arpcMethod},
                         {"key", recipe.arpcKey == ArpcKey::CardKey ? "card key" : "session key"},
                         {"udk_kcv", FormatBytes(steps.cardKeyKcv, format)},
                         {"session_key_kcv", FormatBytes(steps.sessionKeyKcv, format)},
                         {"kcv_method", KcvMethodName(method)},
                         {"arpc", FormatBytes(arpc, format)}};
        io.out << report.dump(2) << "\n";
        return kExitOk;
    }
    // Returns after the steps, so the bare ARPC line below is not printed as well. ExplainArpc was
    // given the ARPC for its own lines.
    if (parsed.Has("--explain")) {
        PrintSteps(io, explained, format);
        return kExitOk;
    }
    io.out << FormatBytes(arpc, format) << "\n";
    return kExitOk;
}

}  // namespace keymint
