// SPDX-License-Identifier: Apache-2.0
#include "cli/CardInput.h"

#include "cipher/SecureWipe.h"
#include "cli/CliInput.h"

namespace keymint {

namespace {

// A PIN on standard input is one short line.
constexpr std::size_t kMaxCardPinText = 256;

// "label: value (note)", grown in place: a step may hold a PIN, and a string
// that grows by concatenation gives back copies of it.
std::string CardStepLine(const CardValueStep& step, ByteFormat format) {
    // A step holds either bytes or ready text: bytes win when there are any and follow --format,
    // while text is printed as it stands.
    std::string value = step.bytes.empty() ? step.text : FormatBytes(step.bytes, format);
    std::string line;
    // The 5 is the punctuation: ": " is 2, " (" is 2 and ")" is 1. With a label of 3, a value of 8
    // and a note of 5 characters, 21 are reserved and 21 used. Reserving too little would let the
    // string move while it grows and leave part of a PIN behind.
    line.reserve(step.label.size() + value.size() + step.note.size() + 5);
    line.append(step.label).append(": ").append(value);
    if (!step.note.empty()) line.append(" (").append(step.note).append(")");
    // The line now has its own copy. That one is returned, and the caller wipes it after writing.
    SecureWipe(value);
    return line;
}

// The option (or argument) a fault is in.
const char* CardFaultPlace(CardValueFault fault) {
    // There is no default case, so a compiler that checks enum switches can point out a new fault
    // without a place. The return after the switch is for a value outside the listed ones.
    switch (fault) {
        case CardValueFault::PanDigits:
            return "--pan";
        case CardValueFault::ExpiryDigits:
            return "--expiry";
        case CardValueFault::ServiceCode:
            return "--service-code";
        case CardValueFault::ValueDigits:
            return "--digits";
        case CardValueFault::Pvki:
            return "--pvki";
        case CardValueFault::Table:
            return "--decimalisation";
        // The start and the length are judged together, so the message names both options.
        case CardValueFault::PanRange:
            return "--pan-offset, --pan-length";
        case CardValueFault::Pad:
            return "--pad";
        case CardValueFault::TrackEmpty:
            return "--track";
        case CardValueFault::AtcLength:
            return "--atc";
        case CardValueFault::UnLength:
            return "--un";
        case CardValueFault::VerifyDigits:
            return "--verify";
        // The handlers call CardFault once a fault is found, so None is here to complete the
        // switch.
        case CardValueFault::None:
        case CardValueFault::KeyLength:
            return "key";
        case CardValueFault::PvvPin:
        case CardValueFault::Ibm3624Pin:
            return "PIN";
    }
    return "";
}

}  // namespace

std::vector<KnownOption> CardKeyOptionList(const KeyOptions& names) {
    return {{names.value, true},
            {names.file, true},
            {names.environment, true},
            {"--expect-kcv", true},
            {"--kcv-method", true}};
}

std::vector<KnownOption> CardOutputOptions() { return {{"--json", false}, {"--explain", false}}; }

bool PrepareCard(const CommandShape& shape, const std::vector<std::string>& args, CliStreams& io,
                 ParsedArguments& parsed, int& exitCode) {
    if (!PrepareCommand(shape, args, io, parsed, exitCode)) return false;
    if (parsed.Has("--json") && parsed.Has("--explain")) {
        exitCode = UsageError(io, shape, "give --json or --explain, not both");
        return false;
    }
    // Spaced is the fallback, so a missing --format passes. Raw is refused because values are
    // shown inside text lines or JSON strings.
    if (FormatOf(parsed, ByteFormat::Spaced) == ByteFormat::Raw) {
        exitCode = UsageError(io, shape, "--format takes spaced, hex or base64 here");
        return false;
    }
    return true;
}

bool ReadCardKey(const CommandShape& shape, ParsedArguments& parsed, CliStreams& io,
                 const KeyOptions& names, std::string& key, int& exitCode) {
    // Works on a copy because the shapes are shared constants. Setting the key's place to an
    // option keeps the key reader away from the positional, which is the PIN in the commands that
    // take one.
    CommandShape keyShape = shape;
    keyShape.key = KeyPlace::Option;
    return ReadKey(keyShape, parsed, kDoubleLengthKey, io, key, exitCode, names);
}

bool ReadCardPin(const CommandShape& shape, const ParsedArguments& parsed, CliStreams& io,
                 const KeyOptions& names, std::string& pin, int& exitCode) {
    // The same change as in ReadCardKey, so that the test below judges the key's source as the
    // later read will.
    CommandShape keyShape = shape;
    keyShape.key = KeyPlace::Option;
    // Tested before anything is read, since one stream cannot serve both. A key from standard
    // input is fine with a PIN argument, and so is the reverse; the pair fails when the PIN is
    // missing or "-" as well.
    if (KeyReadsStandardInput(keyShape, parsed, names) &&
        ReadsStandardInput(parsed.positionals, 0)) {
        exitCode = UsageError(io, shape, "standard input cannot give both the key and the PIN");
        return false;
    }
    if (!TextArgument(parsed.positionals, 0, io, kMaxCardPinText, pin)) {
        exitCode = Failure(io, shape.name, "PIN: too long on standard input");
        return false;
    }
    // The line end belongs to the input line and not to the PIN. An argument is left exactly as
    // typed.
    if (ReadsStandardInput(parsed.positionals, 0)) DropLineEnd(pin);
    return true;
}

bool RequireOption(const CommandShape& shape, const ParsedArguments& parsed, CliStreams& io,
                   const std::string& option, std::string& value, int& exitCode) {
    const auto it = parsed.values.find(option);
    if (it == parsed.values.end()) {
        exitCode = UsageError(io, shape, option + " is needed");
        return false;
    }
    value = it->second;
    return true;
}

bool ReadNumberOption(const CommandShape& shape, const ParsedArguments& parsed, CliStreams& io,
                      const std::string& option, std::size_t& number, int& exitCode) {
    const auto it = parsed.values.find(option);
    // Absence is a success, so number keeps the default that the caller put there.
    if (it == parsed.values.end()) return true;
    const std::string& text = it->second;
    // Two digits at most mean that stoul below can neither throw nor overflow: "07" gives 7, while
    // "100", "-1" and an empty text are refused here. Whether the number suits the option is for
    // the caller's check.
    if (!IsDigits(text, 1, 2)) {
        exitCode = Failure(io, shape.name, option + ": not a number of 1 or 2 digits");
        return false;
    }
    number = std::stoul(text);
    return true;
}

int CardFault(CliStreams& io, const CommandShape& shape, CardValueFault fault, const char* place) {
    if (place == nullptr) place = CardFaultPlace(fault);
    return Failure(io, shape.name, std::string(place) + ": " + CardValueFaultText(fault));
}

int FinishCardValue(const CommandShape& shape, const ParsedArguments& parsed, CliStreams& io,
                    CardOutput& output, CardValueResult& result) {
    // A destructor wipes the result on each way out: mismatch, JSON, steps, plain value or an
    // exception.
    struct Wiper {
        CardValueResult& result;
        ~Wiper() { result.Wipe(); }
    } wiper{result};
    // An empty expected value means that no verification was asked for.
    const bool verifying = !output.expected.empty();
    // Compared before any output, so a value that fails leaves standard output empty. The
    // comparison is exact text, so leading zeros count.
    if (verifying && output.expected != result.value) {
        io.err << "keymint-cli " << shape.name << ": "
               << CardValueMismatchText(output.kind, output.expected, result.value) << "\n";
        return kExitCheckFailed;
    }
    const ByteFormat format = FormatOf(parsed, ByteFormat::Spaced);
    if (parsed.Has("--json")) {
        JsonValue report{{"method", output.method}};
        if (!output.verifyPin) report[output.field] = std::string(result.value);
        if (verifying) report["verified"] = true;
        // The key's check value is the first step; the inputs follow.
        report[output.keyKcv] = FormatBytes(result.steps.front().bytes, format);
        // Relies on the compute functions putting the key's check value first, with its method as
        // the note. The steps must not be empty, because front on an empty container is undefined.
        report["kcv_method"] = result.steps.front().note;
        // Moved rather than copied, so output.inputs must not be read after this point.
        JsonValue inputs = std::move(output.inputs);
        report["inputs"] = std::move(inputs);
        WriteJsonAndWipe(io.out, report);
        return kExitOk;
    }
    if (parsed.Has("--explain")) {
        for (CardValueStep& step : result.steps) {
            // The mask keeps the length, so "1234" shows as "****". Masking is needed in this
            // branch alone: JSON takes just the first step, and the plain form prints no steps.
            if (output.hidePinSteps && step.revealsPin) step.text.assign(step.text.size(), '*');
            std::string line = CardStepLine(step, format);
            io.out << line << "\n";
            SecureWipe(line);
        }
        // Reached with verifying set only when the values matched, since a mismatch has returned
        // above.
        if (verifying) io.out << "verified: " << CardValueName(output.kind) << "\n";
        return kExitOk;
    }
    // When a PIN was verified, success is told by the exit status and nothing is printed.
    if (!output.verifyPin) io.out << result.value << "\n";
    return kExitOk;
}

}  // namespace keymint
