// SPDX-License-Identifier: Apache-2.0
#include "cli/EmvKeyCommands.h"

#include "cipher/SecureWipe.h"
#include "cli/CliCommandFrame.h"
#include "cli/EmvCardInput.h"
#include "cli/JsonValue.h"
#include "payment/emv/EmvKeys.h"

namespace keymint {

namespace {

// Derives EMV keys for two commands: a card's master key from the issuer's, and a session key from
// the card's. Both take the same path: Prepare parses the options and refuses bad combinations,
// the key is read into a CryptogramInput, the derivation fills a local string, and the result goes
// out as JSON, as explained lines or as the key alone. The input is wiped right after the
// derivation and the derived key on leaving the function, so whatever needs the master key must
// come before that wipe. Each failure returns at once with its exit code.
const char kUdkUsage[] =
    "Usage: keymint-cli emv udk (--imk HEX|--imk-file FILE|--imk-env NAME) --pan PAN\n"
    "                           [--psn NN] [--option a|b] [OPTION]...\n"
    "The card's master key (the UDK, \"ICC master key\") from the issuer master key\n"
    "(IMK, 16 bytes), the PAN (12 to 19 digits) and the PAN sequence number (2\n"
    "digits, default 00), by option A (the rightmost 16 digits of PAN and PSN) or\n"
    "option B (SHA-1 and decimalisation, for a PAN of more than 16 digits; for\n"
    "16 digits or fewer B is A), with odd parity.\n"
    "  --imk HEX               the IMK as hex (visible in the process list; \"-\":\n"
    "                          standard input)\n"
    "  --imk-file FILE, --imk-env NAME\n"
    "                          read the IMK from a file or an environment variable\n"
    "  --expect-kcv HEX        run only when the IMK's check value begins with HEX\n"
    "  --kcv-method METHOD     check values by zeros (default) or cmac\n"
    "  --option a|b            the derivation option (default a)\n"
    "  --explain               print the option and the UDK's check value too\n"
    "  --json                  print one JSON object\n"
    "  --format FORMAT         the key as spaced (default), hex, base64 or raw\n"
    "  --lenient               read hex text as the window does\n"
    "Exit status: 0 done; 1 a bad key, PAN or PSN, or a KCV that does not match;\n"
    "2 wrong usage.\n";

const char kSessionKeyUsage[] =
    "Usage: keymint-cli emv session-key (--mk HEX|--mk-file FILE|--mk-env NAME)\n"
    "                  --atc HEX [--method common|mastercard|emv2000] [--un HEX]\n"
    "                  [--branch 2|4 --height N --iv HEX] [OPTION]...\n"
    "A session key from the card's master key (16 bytes) and the ATC (2 bytes):\n"
    "  common      R = ATC 00 00 00 00 00 00 (the default)\n"
    "  mastercard  R = ATC 00 00 UN, with --un (4 bytes)\n"
    "  emv2000     the EMV2000 tree: --branch 4 (height 8, the default) or 2\n"
    "              (height 16), --height N, --iv HEX (16 bytes, default zeros)\n"
    "The key is shown as derived: its parity bits are not adjusted (sources\n"
    "differ on that; compare keys by their check values, which do not depend on\n"
    "the parity bits).\n"
    "  --mk HEX, --mk-file FILE, --mk-env NAME\n"
    "                          the card's master key (as --imk of \"emv udk\")\n"
    "  --expect-kcv HEX        run only when the card key's check value begins\n"
    "                          with HEX\n"
    "  --kcv-method METHOD     check values by zeros (default) or cmac\n"
    "  --explain               print R and the check values too\n"
    "  --json                  print one JSON object\n"
    "  --format FORMAT         the key as spaced (default), hex, base64 or raw\n"
    "  --lenient               read hex text as the window does\n"
    "Exit status: 0 done; 1 a bad key, ATC, UN or IV, or a KCV that does not\n"
    "match; 2 wrong usage.\n";

// Must stay above the two shapes: their initialisers copy this list, and objects at namespace
// scope in one source file are initialised in the order they are defined.
const std::vector<KnownOption> kEmvKeyOutputOptions{{"--explain", false}, {"--json", false}};

const CommandShape kUdkShape{
    .name = "emv udk",
    .usage = kUdkUsage,
    .options = JoinOptions(
        {EmvKeyOptionList(EmvKeyChoice::Imk), kEmvKeyOutputOptions, {{"--option", true}}}),
    .readsText = true,
    .printsBytes = true};

// --atc is an ordinary option to the parser; that it is required, and which options go with which
// method, is checked in RunEmvSessionKey.
const CommandShape kSessionKeyShape{
    .name = "emv session-key",
    .usage = kSessionKeyUsage,
    .options = JoinOptions({EmvKeyOptionList(EmvKeyChoice::Mk),
                            kEmvKeyOutputOptions,
                            TreeOptions(),
                            {{"--atc", true}, {"--un", true}, {"--method", true}}}),
    .readsText = true,
    .printsBytes = true};

// Raw bytes have no place beside words.
bool CheckRaw(const CommandShape& shape, const ParsedArguments& parsed, CliStreams& io,
              int& exitCode) {
    // Raw is refused only in company: "--format raw" alone passes, while "--format raw --json" is
    // a usage error.
    if (FormatOf(parsed, ByteFormat::Spaced) != ByteFormat::Raw ||
        (!parsed.Has("--json") && !parsed.Has("--explain")))
        return true;
    exitCode = UsageError(io, shape, "--format raw prints the key alone: no --json or --explain");
    return false;
}

bool Prepare(const CommandShape& shape, const std::vector<std::string>& args, CliStreams& io,
             ParsedArguments& parsed, int& exitCode) {
    // The order matters: the later checks read what PrepareCommand parsed, and && stops at the
    // first that fails, so exitCode is the one that check set and only its message appears.
    return PrepareCommand(shape, args, io, parsed, exitCode) &&
           CheckRaw(shape, parsed, io, exitCode) &&
           CheckOneStandardInput(shape, parsed, io, exitCode);
}

void PrintKey(CliStreams& io, const std::string& key, ByteFormat format) {
    io.out << SecretBytes{key, format};
    // Raw output must be the key's bytes and nothing more; a line end would turn a 16-byte key
    // into 17 bytes for a program that reads it from a pipe.
    if (format != ByteFormat::Raw) io.out << "\n";
}

}  // namespace

int RunEmvUdk(const std::vector<std::string>& args, CliStreams& io) {
    const CommandShape& shape = kUdkShape;
    ParsedArguments parsed;
    int exitCode = kExitOk;
    if (!Prepare(shape, args, io, parsed, exitCode)) return exitCode;
    UdkOption option = UdkOption::A;
    // Without --option the default A stands. Has comes first because at() throws for a name that
    // was not given.
    if (parsed.Has("--option") && !UdkOptionFromName(parsed.values.at("--option"), option))
        return UsageError(io, shape, "--option takes a or b");
    CryptogramInput input;
    if (!ReadEmvKey(shape, parsed, io, EmvKeyChoice::Imk, input, exitCode)) return exitCode;
    std::string udk;
    // Declared after udk, so it is destroyed before it and wipes a string that still exists.
    // Declared before the derivation, it covers the fault's return as well as the normal ones.
    WipeOnExit wipeUdk(udk);
    const EmvKeyFault fault = DeriveCardKey(option, input.masterKey, input.pan, input.psn, udk);
    // Wiped before the fault is looked at, so that the failure path does not leave the issuer's
    // key behind.
    input.Wipe();
    if (fault != EmvKeyFault::None) return Failure(io, shape.name, EmvKeyFaultText(fault));

    const KcvMethod method = KcvMethodOf(parsed, KeyType::Tdes);
    const ByteFormat format = FormatOf(parsed, ByteFormat::Spaced);
    const std::string kcv = EmvKeyCheckValue(udk, method);
    // Only the option is set: this recipe serves to word the derivation for CardKeyText and takes
    // no part in it.
    CryptogramRecipe recipe;
    recipe.option = option;
    if (parsed.Has("--json")) {
        JsonValue report{{"option", UdkOptionName(option)},
                         {"derivation", CardKeyText(recipe, input)},
                         {"udk", FormatBytes(udk, format)},
                         {"udk_kcv", FormatBytes(kcv, format)},
                         {"kcv_method", KcvMethodName(method)}};
        // The report holds the key as text, a copy that wipeUdk does not reach, hence the writer
        // that wipes.
        WriteJsonAndWipe(io.out, report);
        return kExitOk;
    }
    if (parsed.Has("--explain"))
        io.out << StepLine(
                      {"UDK KCV", kcv, CardKeyText(recipe, input) + "; " + KcvMethodName(method)},
                      format)
               << "\n"
               << "UDK: ";
    PrintKey(io, udk, format);
    return kExitOk;
}

int RunEmvSessionKey(const std::vector<std::string>& args, CliStreams& io) {
    const CommandShape& shape = kSessionKeyShape;
    ParsedArguments parsed;
    int exitCode = kExitOk;
    if (!Prepare(shape, args, io, parsed, exitCode)) return exitCode;
    SessionMethod method = SessionMethod::Common;
    // The names' parser can also yield None, which is no way to derive a session key, so it is
    // refused like an unknown name.
    if (parsed.Has("--method") && (!SessionMethodFromName(parsed.values.at("--method"), method) ||
                                   method == SessionMethod::None))
        return UsageError(io, shape, "--method takes common, mastercard or emv2000");
    if (!parsed.Has("--atc")) return UsageError(io, shape, "--atc HEX is missing");
    // Two truth values that must agree: mastercard without --un is true against false, common with
    // --un false against true, and both are usage errors.
    if ((method == SessionMethod::Mastercard) != parsed.Has("--un"))
        return UsageError(io, shape, "--un HEX goes with --method mastercard, and only there");
    const bool treeOption = parsed.Has("--branch") || parsed.Has("--height") || parsed.Has("--iv");
    // Refused rather than ignored, so that nobody takes a common or mastercard key for one shaped
    // by these tree settings.
    if (treeOption && method != SessionMethod::Emv2000)
        return UsageError(io, shape, "--branch, --height and --iv go with --method emv2000");

    SessionInput session;
    // The ATC, the UN and the tree are read before the master key, so a mistake in them ends the
    // command before the key is read at all. The length message is the derivation's own fault
    // text, which keeps the wording the same in both places.
    if (!ReadSizedHex(shape, parsed, io, "--atc", kAtcBytes,
                      EmvKeyFaultText(EmvKeyFault::AtcLength), session.atc, exitCode))
        return exitCode;
    if (parsed.Has("--un") &&
        !ReadSizedHex(shape, parsed, io, "--un", kUnBytes, EmvKeyFaultText(EmvKeyFault::UnLength),
                      session.un, exitCode))
        return exitCode;
    if (method == SessionMethod::Emv2000 && !ReadTree(shape, parsed, io, session.tree, exitCode))
        return exitCode;
    CryptogramInput input;
    if (!ReadEmvKey(shape, parsed, io, EmvKeyChoice::Mk, input, exitCode)) return exitCode;
    std::string sessionKey;
    WipeOnExit wipeSessionKey(sessionKey);
    // Has to be computed here: the card key is gone after input.Wipe() below, while its check
    // value is still wanted for the JSON report.
    const std::string cardKcv =
        EmvKeyCheckValue(input.masterKey, KcvMethodOf(parsed, KeyType::Tdes));
    const EmvKeyFault fault = DeriveSessionKey(method, input.masterKey, session, sessionKey);
    input.Wipe();
    if (fault != EmvKeyFault::None) return Failure(io, shape.name, EmvKeyFaultText(fault));

    const KcvMethod kcvMethod = KcvMethodOf(parsed, KeyType::Tdes);
    const ByteFormat format = FormatOf(parsed, ByteFormat::Spaced);
    const std::string kcv = EmvKeyCheckValue(sessionKey, kcvMethod);
    // R may come back empty; both outputs then leave it out instead of showing a blank value.
    const std::string r = SessionDiversifier(method, session);
    const std::string methodText = SessionMethodText(method, session.tree);
    if (parsed.Has("--json")) {
        JsonValue report{{"method", SessionMethodName(method)}, {"method_text", methodText}};
        if (!r.empty()) report["r"] = FormatBytes(r, format);
        report["mk_kcv"] = FormatBytes(cardKcv, format);
        report["session_key"] = FormatBytes(sessionKey, format);
        report["session_key_kcv"] = FormatBytes(kcv, format);
        // Says in the report that the parity bits were left alone, so a key that differs from
        // another source in those bits alone is not taken for a wrong one.
        report["session_key_parity"] = "as derived, not adjusted";
        report["kcv_method"] = KcvMethodName(kcvMethod);
        WriteJsonAndWipe(io.out, report);
        return kExitOk;
    }
    if (parsed.Has("--explain")) {
        // R gets a line of its own, before the check value and the key, in the order of the
        // derivation.
        if (!r.empty()) io.out << StepLine({"session key R", r, ""}, format) << "\n";
        io.out << StepLine({"session key KCV", kcv,
                            methodText + "; " + KcvMethodName(kcvMethod) +
                                "; the key as derived, parity not adjusted"},
                           format)
               << "\n"
               << "session key: ";
    }
    PrintKey(io, sessionKey, format);
    return kExitOk;
}

}  // namespace keymint
