// SPDX-License-Identifier: Apache-2.0
#include "cli/EmvScriptCommands.h"

#include "cipher/SecureWipe.h"
#include "cli/CliCommandFrame.h"
#include "cli/EmvScriptInput.h"

namespace keymint {

namespace {

// Computes or checks the MAC of an issuer script command, and enciphers such a command's data.
// Both handlers take the same path: PrepareScript parses the arguments and fills recipe and input,
// the handler reads its own hex options and then the master key, one call does the cryptography
// and fills a steps structure, and the result goes out as JSON, as explained steps or as one bare
// value. A stage that fails ends the run with its exit code, so no result is printed before the
// calculation has succeeded.
const char kScriptMacUsage[] =
    "Usage: keymint-cli emv script-mac (--imk-smi HEX|--imk-smi-file FILE|\n"
    "                  --imk-smi-env NAME) --cvn VERSION --pan PAN [--psn NN]\n"
    "                  --atc HEX --arqc HEX\n"
    "                  --command HEX [--command-number N] [--mac-length N]\n"
    "                  [--verify HEX] [OPTION]...\n"
    "The MAC of an issuer script command: ISO/IEC 9797-1 algorithm 3, padding 2,\n"
    "over CLA INS P1 P2 Lc, the ATC, the ARQC and the command's data, under the\n"
    "session key of the card's SMI key (made from IMK-SMI as \"emv udk\" makes the\n"
    "card key, by the version's option). Session keys:\n"
    "  visa-10, visa-18  from the ATC: key xor (00 .. ATC || 00 .. ATC xor FFFF)\n"
    "  visa-22, mc-16, mc-17, mc-20, mc-21\n"
    "                    the EMV common session key with R = the ARQC\n"
    "The Mastercard versions take ARQC + N - 1 in the MAC of the N-th command of a\n"
    "script.\n"
    "  --imk-smi HEX, --imk-smi-file FILE, --imk-smi-env NAME\n"
    "                          the issuer's master key for integrity (16 bytes)\n"
    "  --cvn VERSION           visa-10, visa-18, visa-22, mc-16, mc-17, mc-20, mc-21\n"
    "  --pan PAN, --psn NN     the card's PAN and PAN sequence number (default 00)\n"
    "  --atc HEX, --arqc HEX   the ATC (2 bytes) and ARQC (8 bytes) of the\n"
    "                          transaction that carries the script\n"
    "  --command HEX           the command without its MAC: CLA INS P1 P2 Lc and\n"
    "                          the data; Lc counts the MAC too\n"
    "  --command-number N      the command's place in the script (1 to 255,\n"
    "                          default 1)\n"
    "  --mac-length N          4 to 8 bytes (default 8)\n"
    "  --verify HEX            check the command's MAC (4 to 8 bytes)\n"
    "  --kcv-method METHOD     check values by zeros (default) or cmac\n"
    "  --explain               print the check values, the data MACed and padded\n"
    "  --json                  print one JSON object\n"
    "  --format FORMAT         bytes as spaced (default), hex or base64\n"
    "  --lenient               read hex text as the window does\n"
    "Exit status: 0 done, or the MAC verifies; 1 bad input (a key, PAN, ATC,\n"
    "ARQC or command of the wrong length, an Lc that does not agree); 2 wrong\n"
    "usage; 4 --verify: the MAC does not verify.\n";

// RunEmvScriptEncrypt passes --data on without a length check of its own, so the limit and padding
// rules given here must be kept in step by hand with ScriptEncipher.
const char kScriptEncryptUsage[] =
    "Usage: keymint-cli emv script-encrypt (--imk-smc HEX|--imk-smc-file FILE|\n"
    "                  --imk-smc-env NAME) --cvn VERSION --pan PAN [--psn NN]\n"
    "                  --atc HEX --arqc HEX --data HEX [OPTION]...\n"
    "An issuer script command's data (1 to 231 bytes) enciphered for\n"
    "confidentiality under the session key of the card's SMC key (session keys\n"
    "as \"emv script-mac\"):\n"
    "  visa-10, visa-18, visa-22  Triple-DES ECB over L || data, padding 2 always\n"
    "  mc-16, mc-17, mc-20, mc-21 Triple-DES CBC, zero IV, padding 2 only when the\n"
    "                             data is not whole blocks\n"
    "  --imk-smc HEX, --imk-smc-file FILE, --imk-smc-env NAME\n"
    "                          the issuer's master key for confidentiality\n"
    "Options --cvn, --pan, --psn, --atc, --arqc, --kcv-method, --explain, --json,\n"
    "--format and --lenient as \"emv script-mac\".\n"
    "Exit status: 0 done; 1 bad input; 2 wrong usage.\n";

// The key, card and MAC options come from the shared lists; only --command and --verify are added
// here. In each pair, true marks an option that takes a value.
const CommandShape kScriptMacShape{
    .name = "emv script-mac",
    .usage = kScriptMacUsage,
    .options = JoinOptions({KeyOptionList(kSmiNames),
                            ScriptOptions(),
                            MacOptions(),
                            {{"--command", true}, {"--verify", true}}}),
    .readsText = true,
    .printsBytes = true};
// MacOptions is left out here, so PrepareScript finds neither --command-number nor --mac-length
// and keeps its defaults for both.
const CommandShape kScriptEncryptShape{
    .name = "emv script-encrypt",
    .usage = kScriptEncryptUsage,
    .options = JoinOptions({KeyOptionList(kSmcNames), ScriptOptions(), {{"--data", true}}}),
    .readsText = true,
    .printsBytes = true};

}  // namespace

int RunEmvScriptMac(const std::vector<std::string>& args, CliStreams& io) {
    const CommandShape& shape = kScriptMacShape;
    ParsedArguments parsed;
    CryptogramRecipe recipe;
    ScriptInput input;
    int exitCode = kExitOk;
    if (!PrepareScript(shape, args, io, parsed, recipe, input, exitCode)) return exitCode;
    if (!parsed.Has("--command")) return UsageError(io, shape, "--command HEX is missing");
    std::string command, expected;
    // --verify is read only after --command was read without fault. Without the option, expected
    // stays empty, and the code below takes an empty expected to mean that no check was asked for.
    if (!ReadHexOption(shape, parsed, io, "--command", command, exitCode) ||
        (parsed.Has("--verify") &&
         !ReadHexOption(shape, parsed, io, "--verify", expected, exitCode)))
        return exitCode;
    if (parsed.Has("--verify")) {
        // An empty --verify value is below the minimum and stops here, so it cannot pass later for
        // a missing option.
        if (expected.size() < TMac::kMinLength || expected.size() > TMac::kMaxLength)
            return Failure(io, shape.name,
                           "--verify: " + ByteCount(expected.size()) + ", " + kScriptMacLengthText);
        // input.macLength holds a default even when the user gave none, so Has must be asked
        // first: a 4-byte --verify alone is accepted, but together with --mac-length 8 it is a
        // usage error.
        if (parsed.Has("--mac-length") && expected.size() != input.macLength)
            return UsageError(io, shape, "--mac-length differs from the length of --verify");
        // The MAC is made as long as the expected one, because the comparison below is of whole
        // strings and two different lengths could never be equal.
        input.macLength = expected.size();
    }
    std::string imk;
    // The guard stands before ReadImk so that the key is wiped on every way out from here on, a
    // failed read included.
    WipeOnExit wipeImk(imk);
    if (!ReadImk(shape, parsed, io, kSmiNames, imk, exitCode)) return exitCode;
    const KcvMethod method = KcvMethodOf(parsed, KeyType::Tdes);
    ScriptMacSteps steps;
    std::string problem;
    if (!ScriptMac(recipe, imk, input, command, method, steps, problem))
        return Failure(io, shape.name, problem);

    const ByteFormat format = FormatOf(parsed, ByteFormat::Spaced);
    // at() cannot throw here, since PrepareScript has refused a command line without --cvn.
    const std::string name = parsed.values.at("--cvn");
    // Also true when no --verify was given, so a plain calculation and a successful check share
    // the output and exit path below.
    const bool verifies = expected.empty() || expected == steps.mac;
    // --json is tested first and so wins when --explain is given too. Both forms are printed even
    // if the MAC does not verify; only the exit status and the line on standard error then differ.
    if (parsed.Has("--json")) {
        JsonValue report = ScriptReport(recipe, name, method);
        AddMacJson(report, steps, format);
        if (!expected.empty()) report["verified"] = verifies;
        io.out << report.dump(2) << "\n";
    } else if (parsed.Has("--explain")) {
        PrintScriptSteps(io, ExplainScriptMac(name, recipe, input, steps, method), format);
    } else if (verifies) {
        // On a mismatch the bare form prints nothing to standard output, so a caller that captures
        // it does not get a MAC other than the one it asked about.
        io.out << FormatBytes(steps.mac, format) << "\n";
    }
    if (verifies) return kExitOk;
    io.err << "keymint-cli " << shape.name << ": " << ScriptMacMismatchText(expected, steps.mac)
           << "\n";
    return kExitCheckFailed;
}

// Goes the way of RunEmvScriptMac, but with the SMC key names and with no check to make: once
// ScriptEncipher succeeds, the exit status is 0.
int RunEmvScriptEncrypt(const std::vector<std::string>& args, CliStreams& io) {
    const CommandShape& shape = kScriptEncryptShape;
    ParsedArguments parsed;
    CryptogramRecipe recipe;
    ScriptInput input;
    int exitCode = kExitOk;
    if (!PrepareScript(shape, args, io, parsed, recipe, input, exitCode)) return exitCode;
    if (!parsed.Has("--data")) return UsageError(io, shape, "--data HEX is missing");
    std::string data;
    // The data is still in the clear here, so it gets a wiping guard just as the master key does.
    WipeOnExit wipeData(data);
    if (!ReadHexOption(shape, parsed, io, "--data", data, exitCode)) return exitCode;
    std::string imk;
    WipeOnExit wipeImk(imk);
    if (!ReadImk(shape, parsed, io, kSmcNames, imk, exitCode)) return exitCode;
    const KcvMethod method = KcvMethodOf(parsed, KeyType::Tdes);
    ScriptCipherSteps steps;
    std::string problem;
    if (!ScriptEncipher(recipe, imk, input, data, method, steps, problem))
        return Failure(io, shape.name, problem);

    const ByteFormat format = FormatOf(parsed, ByteFormat::Spaced);
    const std::string name = parsed.values.at("--cvn");
    if (parsed.Has("--json")) {
        JsonValue report = ScriptReport(recipe, name, method);
        report["smc_udk_kcv"] = FormatBytes(steps.cardKeyKcv, format);
        report["smc_session_key_kcv"] = FormatBytes(steps.sessionKeyKcv, format);
        report["encipherment"] = ScriptCipherText(recipe);
        report["padded_data"] = FormatBytes(steps.plain, format);
        report["enciphered"] = FormatBytes(steps.enciphered, format);
        // padded_data puts the plaintext into the report, hence the writer that wipes it, where
        // the MAC command simply dumps its report.
        WriteJsonAndWipe(io.out, report);
    } else if (parsed.Has("--explain")) {
        PrintScriptSteps(io, ExplainScriptCipher(name, recipe, input, steps, method), format);
    } else {
        io.out << FormatBytes(steps.enciphered, format) << "\n";
    }
    return kExitOk;
}

}  // namespace keymint
