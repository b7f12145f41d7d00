// SPDX-License-Identifier: Apache-2.0
#include "cli/EmvScriptInput.h"

#include "cli/KeyInput.h"
#include "codecs/UTHHexUtilities.h"

namespace keymint {

namespace {

// Reads the input that the issuer-script commands share and lays out what they print alike. A
// handler calls PrepareScript first, which parses the arguments and fills recipe and input, and
// then passes the same parsed arguments to ReadImk for the master key. After the calculation,
// ScriptReport starts the JSON object and AddMacJson adds to it, or PrintScriptSteps writes the
// steps as lines. The readers report failure by returning false with exitCode set, which Stop does
// in one expression.
bool Stop(int& exitCode, int code) {
    exitCode = code;
    return false;
}

// "1".."255" style numbers of --command-number and --mac-length.
bool ReadNumber(const ParsedArguments& parsed, const std::string& option, unsigned low,
                unsigned high, unsigned& value) {
    // A missing option is no fault: value keeps the default that the caller put in it.
    if (!parsed.Has(option)) return true;
    const std::string& text = parsed.values.at(option);
    // Three digits at most keep std::stoul from throwing or overflowing. "007" is read as 7, while
    // "256" gets past this line and is refused by the range test when high is 255.
    if (text.empty() || text.size() > 3 || !AllDigits(text)) return false;
    value = static_cast<unsigned>(std::stoul(text));
    return value >= low && value <= high;
}

}  // namespace

std::vector<KnownOption> KeyOptionList(const KeyOptions& names) {
    return {{names.value, true}, {names.file, true}, {names.environment, true}};
}

std::vector<KnownOption> ScriptOptions() {
    return {{"--cvn", true},  {"--pan", true},        {"--psn", true},      {"--atc", true},
            {"--arqc", true}, {"--kcv-method", true}, {"--explain", false}, {"--json", false}};
}

std::vector<KnownOption> MacOptions() {
    return {{"--command-number", true}, {"--mac-length", true}};
}

// What the three commands read alike: the version, the card, the ATC and
// ARQC, and the numbers of the MAC.
bool PrepareScript(const CommandShape& shape, const std::vector<std::string>& args, CliStreams& io,
                   ParsedArguments& parsed, CryptogramRecipe& recipe, ScriptInput& input,
                   int& exitCode) {
    // The || stops at the first check that fails, so exitCode comes from that one alone.
    if (!PrepareCommand(shape, args, io, parsed, exitCode) ||
        !CheckJsonFormat(shape, parsed, io, exitCode) ||
        !CheckOneStandardInput(shape, parsed, io, exitCode))
        return false;
    std::string problem;
    unsigned number = 1;
    unsigned macLength = kScriptMacBytes;
    // Only the first problem found is reported. The order matters: at("--cvn") is reached only
    // once the option is known to be there, and the later conditions do work too, filling recipe,
    // number and macLength as they are tested.
    if (FormatOf(parsed, ByteFormat::Spaced) == ByteFormat::Raw)
        problem = "--format takes spaced, hex or base64 here";
    else if (!parsed.Has("--cvn"))
        problem = "--cvn VERSION is missing";
    else if (!FindCryptogramVersion(parsed.values.at("--cvn"), recipe))
        problem = "--cvn takes " + CryptogramVersionList();
    else if (!parsed.Has("--pan"))
        problem = "--pan PAN is missing";
    else if (!parsed.Has("--atc") || !parsed.Has("--arqc"))
        problem = "--atc HEX and --arqc HEX are needed";
    else if (!ReadNumber(parsed, "--command-number", 1, kMaxScriptCommands, number))
        problem = "--command-number takes 1 to " + std::to_string(kMaxScriptCommands);
    else if (!ReadNumber(parsed, "--mac-length", TMac::kMinLength, TMac::kMaxLength, macLength))
        problem = "--mac-length takes 4 to 8";
    if (!problem.empty()) return Stop(exitCode, UsageError(io, shape, problem));
    input.pan = parsed.values.at("--pan");
    // Without --psn, input.psn keeps the value it had from its type.
    if (parsed.Has("--psn")) input.psn = parsed.values.at("--psn");
    input.commandNumber = number;
    input.macLength = macLength;
    // The ARQC is read only if the ATC was good, so one fault gives one message.
    return ReadSizedHex(shape, parsed, io, "--atc", kAtcBytes,
                        EmvKeyFaultText(EmvKeyFault::AtcLength), input.atc, exitCode) &&
           ReadSizedHex(shape, parsed, io, "--arqc", kCryptogramBytes,
                        CryptogramFaultText(CryptogramFault::CryptogramLength), input.arqc,
                        exitCode);
}

bool ReadImk(const CommandShape& shape, ParsedArguments& parsed, CliStreams& io,
             const KeyOptions& names, std::string& key, int& exitCode) {
    // The shape is const and shared by the whole command, so the key's place is set in a copy made
    // for ReadKey.
    CommandShape keyShape = shape;
    keyShape.key = KeyPlace::Option;
    return ReadKey(keyShape, parsed, kDoubleLengthKey, io, key, exitCode, names);
}

void AddMacJson(JsonValue& report, const ScriptMacSteps& steps, ByteFormat format) {
    // Of the card key and the session key only the check values go into the report, not the keys.
    report["smi_udk_kcv"] = FormatBytes(steps.cardKeyKcv, format);
    report["smi_session_key_kcv"] = FormatBytes(steps.sessionKeyKcv, format);
    report["arqc_maced"] = FormatBytes(steps.arqc, format);
    report["mac_input"] = FormatBytes(steps.data, format);
    report["padded_mac_input"] = FormatBytes(steps.padded, format);
    report["mac"] = FormatBytes(steps.mac, format);
}

JsonValue ScriptReport(const CryptogramRecipe& recipe, const std::string& name, KcvMethod method) {
    return JsonValue{{"version", name},
                     {"session_keys", ScriptKeyText(recipe)},
                     {"kcv_method", KcvMethodName(method)}};
}

void PrintScriptSteps(CliStreams& io, const std::vector<RecipeStep>& lines, ByteFormat format) {
    for (const RecipeStep& line : lines) io.out << StepLine(line, format) << "\n";
}

}  // namespace keymint
