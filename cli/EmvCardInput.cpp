// SPDX-License-Identifier: Apache-2.0
#include "cli/EmvCardInput.h"

#include "cipher/SecureWipe.h"
#include "cli/CliInput.h"
#include "cli/KeyInput.h"
#include "codecs/TextReading.h"
#include "codecs/UTHHexUtilities.h"
#include "payment/emv/CryptogramTlv.h"

namespace keymint {

namespace {

// Turns the options of the EMV commands into what a cryptogram is computed from: the key, the
// session key tree, the recipe and the card's data. Each reader reports its own fault, sets
// exitCode and returns false, and the caller stops there. Hex values pass through ReadHexOption,
// where "-" stands for standard input, so CheckOneStandardInput belongs before the readers. The
// option lists pair with them: EmvKeyOptionList with ReadEmvKey, TreeOptions with ReadTree,
// VersionOptions with ReadVersion, DataOptions with ReadCardInput.
const KeyOptions kImkNames{"--imk", "--imk-file", "--imk-env", "--expect-kcv", "IMK"};
const KeyOptions kMkNames{"--mk", "--mk-file", "--mk-env", "--expect-kcv", "card master key"};

// The card's TLV text: a trace's worth of objects.
constexpr std::size_t kMaxValueText = kMaxMessageText;

// Fills input.pan and input.psn, which together with the IMK determine the card's key, and has
// CheckPanPsn judge both. Without --psn, input.psn keeps the value it came with.
bool ReadPanPsn(const CommandShape& shape, const ParsedArguments& parsed, CliStreams& io,
                CryptogramInput& input, int& exitCode) {
    if (!parsed.Has("--pan")) {
        exitCode = UsageError(io, shape, "the IMK needs the card's --pan PAN");
        return false;
    }
    input.pan = parsed.values.at("--pan");
    if (parsed.Has("--psn")) input.psn = parsed.values.at("--psn");
    const EmvKeyFault fault = CheckPanPsn(input.pan, input.psn);
    if (fault == EmvKeyFault::None) return true;
    std::string problem = std::string("--psn: ") + EmvKeyFaultText(fault);
    // Faults other than this one are reported under --psn. For a PAN of digits only, the message
    // gives their number, since the length is then what is wrong; the PAN itself is left out.
    if (fault == EmvKeyFault::PanDigits)
        problem = "--pan: " +
                  (AllDigits(input.pan) ? std::to_string(input.pan.size()) + " digits"
                                        : std::string("not all digits")) +
                  ", " + EmvKeyFaultText(fault);
    exitCode = Failure(io, shape.name, problem);
    return false;
}

}  // namespace

// --expect-kcv alone does not count, as it checks a key without giving one.
bool GivesKey(const ParsedArguments& parsed, const KeyOptions& names) {
    return parsed.Has(names.value) || parsed.Has(names.file) || parsed.Has(names.environment);
}

// Each test leaves out one group for the opposite choice, so Either gets both groups, Imk gets no
// --mk*, and Mk gets neither --imk* nor --pan and --psn.
std::vector<KnownOption> EmvKeyOptionList(EmvKeyChoice choice) {
    std::vector<KnownOption> options{{"--expect-kcv", true}, {"--kcv-method", true}};
    if (choice != EmvKeyChoice::Mk)
        options.insert(options.end(), {{"--imk", true},
                                       {"--imk-file", true},
                                       {"--imk-env", true},
                                       {"--pan", true},
                                       {"--psn", true}});
    if (choice != EmvKeyChoice::Imk)
        options.insert(options.end(), {{"--mk", true}, {"--mk-file", true}, {"--mk-env", true}});
    return options;
}

// Reads the one key the command works from into input.masterKey and records its kind in
// input.fromImk. An IMK serves many cards, so ReadPanPsn must follow to name the card; a card
// master key already belongs to one, so --pan or --psn beside it is refused.
bool ReadEmvKey(const CommandShape& shape, ParsedArguments& parsed, CliStreams& io,
                EmvKeyChoice choice, CryptogramInput& input, int& exitCode) {
    const bool imk = GivesKey(parsed, kImkNames);
    const bool mk = choice != EmvKeyChoice::Imk && GivesKey(parsed, kMkNames);
    if (imk && mk) {
        exitCode = UsageError(io, shape,
                              "give the IMK (--imk ...) or the card master key (--mk "
                              "...), not both");
        return false;
    }
    if (mk && (parsed.Has("--pan") || parsed.Has("--psn"))) {
        exitCode = UsageError(io, shape, "--pan and --psn go with the IMK, not --mk");
        return false;
    }
    // With Either and no key option at all, the IMK is assumed, and ReadKey works with the IMK's
    // option names.
    input.fromImk = choice == EmvKeyChoice::Imk || (choice == EmvKeyChoice::Either && !mk);
    // A copy, because the key's place has to be set for ReadKey and the caller's shape is const.
    CommandShape keyShape = shape;
    keyShape.key = KeyPlace::Option;
    const KeyOptions& names = input.fromImk ? kImkNames : kMkNames;
    if (!ReadKey(keyShape, parsed, kDoubleLengthKey, io, input.masterKey, exitCode, names))
        return false;
    if (!input.fromImk) return true;
    if (ReadPanPsn(shape, parsed, io, input, exitCode)) return true;
    // The key has been read by now, so it is wiped when the PAN or PSN turns out wrong.
    input.Wipe();
    return false;
}

// Decodes the hex given to an option. values.at throws for an option that is absent, so callers
// must make sure of it first, as ReadCardInput does with Has.
bool ReadHexOption(const CommandShape& shape, const ParsedArguments& parsed, CliStreams& io,
                   const std::string& option, std::string& bytes, int& exitCode) {
    // A copy, as for "-" the text read from standard input takes its place.
    std::string text = parsed.values.at(option);
    if (text == "-" && !ReadBounded(io, kMaxValueText, text)) {
        exitCode = Failure(
            io, shape.name,
            option + ": more than " + std::to_string(kMaxValueText) + " bytes on standard input");
        return false;
    }
    std::string problem;
    if (ReadHexText(text, ReadingOf(parsed), bytes, problem)) return true;
    exitCode = Failure(io, shape.name, option + ": " + problem);
    return false;
}

// ReadHexOption with an exact length. fault is the caller's wording of the rule, and the length
// found goes before it in the message. After a wrong length, bytes still holds the value refused,
// so it is not to be used.
bool ReadSizedHex(const CommandShape& shape, const ParsedArguments& parsed, CliStreams& io,
                  const std::string& option, std::size_t size, const char* fault,
                  std::string& bytes, int& exitCode) {
    if (!ReadHexOption(shape, parsed, io, option, bytes, exitCode)) return false;
    if (bytes.size() == size) return true;
    exitCode = Failure(io, shape.name, option + ": " + ByteCount(bytes.size()) + ", " + fault);
    return false;
}

std::vector<KnownOption> TreeOptions() {
    return {{"--branch", true}, {"--height", true}, {"--iv", true}};
}

// Settles the branch before the height, since the default height depends on the branch. A branch
// not given keeps the value tree came with.
bool ReadTree(const CommandShape& shape, const ParsedArguments& parsed, CliStreams& io,
              EmvTree& tree, int& exitCode) {
    if (parsed.Has("--branch")) {
        const std::string& branch = parsed.values.at("--branch");
        if (branch != "2" && branch != "4") {
            exitCode = UsageError(io, shape, "--branch takes 2 or 4");
            return false;
        }
        tree.branch = branch == "2" ? 2 : 4;
    }
    tree.height = DefaultTreeHeight(tree.branch);
    if (parsed.Has("--height")) {
        const std::string& height = parsed.values.at("--height");
        // Two digits at most keep std::stoul from throwing: "8" gives 8, and "100" is refused
        // here. Whether the height suits the branch is left to the trial below.
        if (height.empty() || height.size() > 2 || !AllDigits(height)) {
            exitCode = UsageError(io, shape, "--height takes a number of levels");
            return false;
        }
        tree.height = static_cast<unsigned>(std::stoul(height));
    }
    if (parsed.Has("--iv") &&
        !ReadSizedHex(shape, parsed, io, "--iv", kEmvKeyBytes, EmvKeyFaultText(EmvKeyFault::TreeIv),
                      tree.iv, exitCode))
        return false;
    // A trial run lets DeriveSessionKey judge the tree now, so that an unfit height is reported as
    // such before the real derivation. Only the fault counts and the derived key is thrown away.
    // An --iv was checked above, which is why a fault here goes under --height.
    SessionInput probe;
    probe.atc = std::string(kAtcBytes, '\0');
    probe.tree = tree;
    std::string key;
    WipeOnExit wipeKey(key);
    const EmvKeyFault fault =
        DeriveSessionKey(SessionMethod::Emv2000, std::string(kEmvKeyBytes, '\0'), probe, key);
    if (fault == EmvKeyFault::None) return true;
    exitCode = Failure(io, shape.name, std::string("--height: ") + EmvKeyFaultText(fault));
    return false;
}

std::vector<KnownOption> VersionOptions() {
    return {{"--cvn", true}, {"--session", true}, {"--padding", true}, {"--option", true}};
}

// Gets the recipe in one of two ways: a named version, which settles session, padding and option
// by itself, or custom, which takes them from their own options. The first rule broken is the one
// reported. FindCryptogramVersion fills recipe within the chain of tests, and name is set only on
// success.
bool ReadVersion(const CommandShape& shape, const ParsedArguments& parsed, CliStreams& io,
                 CryptogramRecipe& recipe, std::string& name, int& exitCode) {
    const bool custom = parsed.Has("--cvn") && parsed.values.at("--cvn") == kCustomVersionName;
    std::string problem;
    if (!parsed.Has("--cvn")) {
        problem = "--cvn VERSION is missing";
    } else if (!custom && !FindCryptogramVersion(parsed.values.at("--cvn"), recipe)) {
        problem = "--cvn takes " + CryptogramVersionList() + " or custom";
    } else if (!custom &&
               (parsed.Has("--session") || parsed.Has("--padding") || parsed.Has("--option"))) {
        problem = "--session, --padding and --option go with --cvn custom";
    } else if (custom && (!parsed.Has("--session") || !parsed.Has("--padding"))) {
        problem = "--cvn custom needs --session none|common|mastercard|emv2000 and --padding 1|2";
    }
    if (problem.empty() && custom) {
        SessionMethod session = SessionMethod::None;
        // --option may be left out of a custom version, which then uses A.
        UdkOption option = UdkOption::A;
        const std::string& padding = parsed.values.at("--padding");
        if (!SessionMethodFromName(parsed.values.at("--session"), session))
            problem = "--session takes none, common, mastercard or emv2000";
        else if (padding != "1" && padding != "2")
            problem = "--padding takes 1 or 2";
        else if (parsed.Has("--option") && !UdkOptionFromName(parsed.values.at("--option"), option))
            problem = "--option takes a or b";
        // Reached even when a name was not recognised, with the starting values still in place;
        // the function then returns false, and recipe must not be used.
        recipe = CustomRecipe(session, padding == "1" ? ZeroPadding : BitPadding, option);
    }
    if (!problem.empty()) {
        exitCode = UsageError(io, shape, problem);
        return false;
    }
    name = parsed.values.at("--cvn");
    return true;
}

std::vector<KnownOption> DataOptions() {
    return {{"--data", true}, {"--tlv", true}, {"--atc", true}, {"--un", true}};
}

// Takes the card's data in one of two forms, recorded in input.fromObjects: hex in input.data with
// the ATC and UN as options, or TLV objects in input.card that bring their own.
bool ReadCardInput(const CommandShape& shape, const ParsedArguments& parsed, CliStreams& io,
                   CryptogramInput& input, int& exitCode) {
    const bool tlv = parsed.Has("--tlv");
    std::string problem;
    // Equal means that both or neither were given; exactly one is wanted.
    if (tlv == parsed.Has("--data"))
        problem = "give the card's data once: --data HEX --atc HEX, or --tlv HEX";
    else if (tlv && (parsed.Has("--atc") || parsed.Has("--un")))
        problem = "--tlv gives the ATC and UN (9F36, 9F37): no --atc or --un";
    else if (!tlv && !parsed.Has("--atc"))
        problem = "--data needs --atc HEX";
    if (!problem.empty()) {
        exitCode = UsageError(io, shape, problem);
        return false;
    }
    if (!tlv) {
        input.fromObjects = false;
        if (parsed.Has("--un") &&
            !ReadSizedHex(shape, parsed, io, "--un", kUnBytes,
                          EmvKeyFaultText(EmvKeyFault::UnLength), input.session.un, exitCode))
            return false;
        // The && stops at the first fault, so one message is printed and exitCode belongs to it.
        return ReadHexOption(shape, parsed, io, "--data", input.data, exitCode) &&
               ReadSizedHex(shape, parsed, io, "--atc", kAtcBytes,
                            EmvKeyFaultText(EmvKeyFault::AtcLength), input.session.atc, exitCode);
    }
    std::string bytes;
    if (!ReadHexOption(shape, parsed, io, "--tlv", bytes, exitCode)) return false;
    CardDataReport report;
    if (ReadCardData(bytes, input.card, report) != CardDataFault::None) {
        exitCode = Failure(io, shape.name, "--tlv: " + CardDataFaultText(report));
        return false;
    }
    input.fromObjects = true;
    // Copied out of the objects so that the session finds its ATC and UN in the same place as with
    // --data.
    input.session.atc = input.card.atc;
    input.session.un = input.card.un;
    return true;
}

// Standard input can be read to its end once, and a second reader would find nothing left. Each
// option value of "-" counts, whichever option it belongs to: --imk-file - with --data - makes 2
// and is refused.
bool CheckOneStandardInput(const CommandShape& shape, const ParsedArguments& parsed, CliStreams& io,
                           int& exitCode) {
    int readers = 0;
    for (const auto& entry : parsed.values)
        if (entry.second == "-") ++readers;
    if (readers <= 1) return true;
    exitCode = UsageError(io, shape, "standard input can give one value at most");
    return false;
}

// The bytes stand inside a line of text, which raw ones would garble, so Raw falls back to Spaced.
std::string StepLine(const RecipeStep& step, ByteFormat format) {
    return RecipeStepLine(
        step, FormatBytes(step.bytes, format == ByteFormat::Raw ? ByteFormat::Spaced : format));
}

}  // namespace keymint
