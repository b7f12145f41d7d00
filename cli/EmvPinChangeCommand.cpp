// SPDX-License-Identifier: Apache-2.0
#include "cli/EmvPinChangeCommand.h"

#include <algorithm>

#include "cipher/SecureWipe.h"
#include "cli/CliCommandFrame.h"
#include "cli/CliInput.h"
#include "cli/EmvScriptInput.h"

namespace keymint {

namespace {

// Builds the issuer script command that changes a card's offline PIN. PrepareScript parses the
// options and settles the recipe from --cvn; the combinations of PINs, keys and standard input are
// then checked before anything is read from it here. The PINs are split from one text, the master
// keys are read, and PinChange does the enciphering and the MAC and returns its steps. These go
// out as JSON, as an explanation or as the command bytes alone. One PinChangeInput holds the PINs
// and keys throughout and is wiped on every way out.
const char kPinChangeUsage[] =
    "Usage: keymint-cli emv pin-change [--imk HEX|--imk-file FILE|--imk-env NAME]\n"
    "                  (--imk-smi ...) (--imk-smc ...) --cvn VERSION --pan PAN\n"
    "                  [--psn NN] --atc HEX --arqc HEX [--current-pin]\n"
    "                  [OPTION]... [PIN]\n"
    "The PIN CHANGE/UNBLOCK command that sets the card's offline PIN to PIN (4 to\n"
    "12 digits): its header (84 24 00 02 Lc; 84 24 00 01 Lc with the current\n"
    "PIN), the PIN block enciphered as \"emv script-encrypt\" enciphers, and its\n"
    "MAC as \"emv script-mac\" makes it. The PIN block:\n"
    "  visa-10, visa-18  (00 00 00 00 || bytes 5 to 8 of the card's AC key) xor\n"
    "                    (0N PIN F..F), xor the current PIN zero-filled if given;\n"
    "                    the AC key from --imk\n"
    "  visa-22           ISO 9564-1 format 2; with the current PIN, as visa-18\n"
    "  mc-16 .. mc-21    ISO 9564-1 format 2; no current PIN, --imk not used\n"
    "  --imk HEX, --imk-file FILE, --imk-env NAME\n"
    "                          the issuer's AC master key (Visa's PIN block)\n"
    "  --imk-smi ..., --imk-smc ...\n"
    "                          the secure-messaging master keys (see script-mac,\n"
    "                          script-encrypt)\n"
    "  --current-pin           the PIN block holds the current PIN too: the second\n"
    "                          line of standard input (the new PIN the first)\n"
    "  --command-number N, --mac-length N\n"
    "                          as \"emv script-mac\"\n"
    "Without PIN, or with \"-\", the PIN is a line of standard input, which keeps\n"
    "it out of the process list; no PIN is printed, --explain shows the PIN block\n"
    "with its digits as *. Other options as \"emv script-mac\".\n"
    "Exit status: 0 done; 1 bad input (a PIN that is not 4 to 12 digits); 2 wrong\n"
    "usage.\n";

// A PIN line, or two, on standard input.
constexpr std::size_t kMaxPinLinesText = 256;

// Three sets of key options, since the AC, SMI and SMC keys can each come from another source. The
// one positional is the PIN, which may be left out.
const CommandShape kPinChangeShape{.name = "emv pin-change",
                                   .usage = kPinChangeUsage,
                                   .options = JoinOptions({KeyOptionList(kAcNames),
                                                           KeyOptionList(kSmiNames),
                                                           KeyOptionList(kSmcNames),
                                                           ScriptOptions(),
                                                           MacOptions(),
                                                           {{"--current-pin", false}}}),
                                   .maxPositionals = 1,
                                   .readsText = true,
                                   .printsBytes = true};

}  // namespace

int RunEmvPinChange(const std::vector<std::string>& args, CliStreams& io) {
    const CommandShape& shape = kPinChangeShape;
    ParsedArguments parsed;
    CryptogramRecipe recipe;
    PinChangeInput input;
    int exitCode = kExitOk;
    // Holds a reference and is declared after input, so it runs while input still exists. It
    // covers all the returns below, including those where only some of the keys were read.
    struct WipeInput {
        PinChangeInput& input;
        ~WipeInput() { input.Wipe(); }
    } wipeInput{input};
    if (!PrepareScript(shape, args, io, parsed, recipe, input.script, exitCode)) return exitCode;
    // at() throws when the option is absent, so this has to follow PrepareScript, which settles
    // the recipe first.
    const std::string name = parsed.values.at("--cvn");
    const bool current = parsed.Has("--current-pin");
    const bool pinFromInput = ReadsStandardInput(parsed.positionals, 0);
    // Any option with the value "-" claims standard input, not just the keys.
    const bool keyFromInput = std::any_of(parsed.values.begin(), parsed.values.end(),
                                          [](const auto& entry) { return entry.second == "-"; });
    std::string problem;
    // The first problem found is the one reported. The checks are in a chain because a later one
    // only makes sense when the earlier ones hold.
    if (current && !TakesCurrentPin(recipe))
        problem = "--current-pin: " + name + " takes no current PIN (ISO 9564-1 format 2)";
    else if (current && !pinFromInput)
        problem = "--current-pin takes both PINs from standard input, the new one first";
    else if (pinFromInput && keyFromInput)
        problem = "standard input cannot give both a value and the PIN";
    // visa-22 shows the second case: with --current-pin its block is built like visa-18's and
    // needs the AC key; without it the block is format 2 and needs none.
    const bool visaBlock = recipe.script.pin == ScriptPinMethod::Visa ||
                           (recipe.script.pin == ScriptPinMethod::Format2OrVisa && current);
    if (problem.empty() && visaBlock && !GivesKey(parsed, kAcNames))
        problem = name + "'s PIN block takes the AC key: --imk HEX";
    if (!problem.empty()) return UsageError(io, shape, problem);

    std::string text;
    // Set up before the text is read, so that the copy holding both PINs is wiped even when
    // reading fails.
    WipeOnExit wipeText(text);
    if (!TextArgument(parsed.positionals, 0, io, kMaxPinLinesText, text))
        return Failure(io, shape.name, "PIN: too long on standard input");
    // Each line without its line end; the current PIN on the second.
    const std::size_t end = current ? text.find('\n') : std::string::npos;
    // "1234\n5678\n" has its line end at 4: pin takes 5 characters, "1234\n", and DropLineEnd
    // makes it "1234"; the rest becomes the current PIN "5678". Without a current PIN, or without
    // a line end, pin takes the whole text.
    input.pin = text.substr(0, end == std::string::npos ? text.size() : end + 1);
    // A PIN given as an argument is left exactly as typed; only one from standard input has a line
    // end to lose.
    if (pinFromInput) DropLineEnd(input.pin);
    if (current) {
        // Skipped when there is no line end, since end + 1 would then wrap round to 0 and make the
        // new PIN the current one too. The empty currentPin is refused below.
        if (end != std::string::npos) input.currentPin = text.substr(end + 1);
        DropLineEnd(input.currentPin);
        if (input.currentPin.empty())
            return Failure(io, shape.name, "the current PIN: no second line on standard input");
    }
    // The AC key is optional here and read whenever given, even if the block turns out not to use
    // it; the other two are always read. The first that fails sets exitCode and stops the rest.
    if ((GivesKey(parsed, kAcNames) &&
         !ReadImk(shape, parsed, io, kAcNames, input.imkAc, exitCode)) ||
        !ReadImk(shape, parsed, io, kSmiNames, input.imkSmi, exitCode) ||
        !ReadImk(shape, parsed, io, kSmcNames, input.imkSmc, exitCode))
        return exitCode;
    const KcvMethod method = KcvMethodOf(parsed, KeyType::Tdes);
    PinChangeSteps steps;
    if (!PinChange(recipe, input, method, steps, problem)) return Failure(io, shape.name, problem);

    const ByteFormat format = FormatOf(parsed, ByteFormat::Spaced);
    if (parsed.Has("--json")) {
        JsonValue report = ScriptReport(recipe, name, method);
        report["pin_block_method"] = steps.blockMethod;
        // The masked form, with the PIN's digits as *, goes into the report in place of the clear
        // field.
        report["pin_field_masked"] = steps.maskedField;
        report["ac_key_used"] = steps.usesAcKey;
        // Left out when the block was built without the AC key, even if --imk was given;
        // ac_key_used tells the two cases apart.
        if (steps.usesAcKey) report["ac_udk_kcv"] = FormatBytes(steps.acKeyKcv, format);
        report["smc_udk_kcv"] = FormatBytes(steps.cipher.cardKeyKcv, format);
        report["smc_session_key_kcv"] = FormatBytes(steps.cipher.sessionKeyKcv, format);
        report["encipherment"] = ScriptCipherText(recipe);
        report["enciphered_pin_block"] = FormatBytes(steps.cipher.enciphered, format);
        AddMacJson(report, steps.mac, format);
        report["command"] = FormatBytes(steps.command, format);
        io.out << report.dump(2) << "\n";
    } else if (parsed.Has("--explain")) {
        // The explanation takes the place of the bare command line below, and --json wins when
        // both options are given.
        PrintScriptSteps(io, ExplainPinChange(name, recipe, input.script, steps, method), format);
    } else {
        io.out << FormatBytes(steps.command, format) << "\n";
    }
    return kExitOk;
}

}  // namespace keymint
