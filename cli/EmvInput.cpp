// SPDX-License-Identifier: Apache-2.0
#include "cli/EmvInput.h"

#include "cli/EmvUsage.h"
#include "codecs/TextReading.h"

namespace keymint {
namespace {

// "--data: problem", or the problem alone for the command's one input.
std::string Labelled(const std::string& label, const std::string& problem) {
    // A command with a single input passes an empty label, which also drops the colon.
    return label.empty() ? problem : label + ": " + problem;
}

}  // namespace

CommandShape EmvShape(const std::string& name, std::vector<KnownOption> options,
                      std::size_t minPositionals, std::size_t maxPositionals) {
    // The list is taken by value, so adding the shared option leaves the caller's own list as it
    // was.
    options.push_back({"--base64", false});
    return CommandShape{.name = "emv " + name,
                        .usage = kEmvUsage,
                        .options = std::move(options),
                        .minPositionals = minPositionals,
                        .maxPositionals = maxPositionals,
                        .readsText = true,
                        .printsBytes = true};
}

bool ReadEmvBytes(const CommandShape& shape, const ParsedArguments& parsed, CliStreams& io,
                  const std::string& text, const std::string& label, std::string& bytes,
                  int& exitCode) {
    std::string problem;
    // --base64 picks the decoder and ReadingOf the strictness; the two are independent, so
    // --lenient works with either encoding.
    const bool read = parsed.flags.count("--base64")
                          ? ReadBase64Text(text, ReadingOf(parsed), bytes, problem)
                          : ReadHexText(text, ReadingOf(parsed), bytes, problem);
    if (read) return true;
    // exitCode is written on failure alone; after a true result the caller's value still stands.
    exitCode = Failure(io, shape.name, Labelled(label, problem));
    return false;
}

bool ReadEmvObjects(const CommandShape& shape, const ParsedArguments& parsed, CliStreams& io,
                    const std::string& bytes, const std::string& label,
                    std::vector<TlvObject>& objects, TlvReport& report, int& exitCode) {
    const TlvReadOptions options{.lenient = parsed.flags.count("--lenient") > 0};
    // The result can be dropped because the report carries the fault too, and ReportEmvObjects
    // judges by the report.
    ReadTlv(bytes, options, objects, report);
    return ReportEmvObjects(shape, parsed, io, label, report, exitCode);
}

bool ReportEmvObjects(const CommandShape& shape, const ParsedArguments& parsed, CliStreams& io,
                      const std::string& label, const TlvReport& report, int& exitCode) {
    // A fault is looked at before fillers: a reading that failed prints its one error line and no
    // warning about filler bytes.
    if (report.fault != TlvFault::None) {
        std::string problem = Labelled(label, TlvFaultText(report));
        // The hint goes with this fault alone, the one that --lenient changes; after other faults
        // it would send the user the wrong way.
        if (report.fault == TlvFault::LengthForm) problem += "; --lenient reads it so";
        exitCode = Failure(io, shape.name, problem);
        return false;
    }
    // Filler bytes are no error: the command warns and still returns true, with exitCode
    // untouched.
    if (!report.fillers.empty()) {
        Warning(io, parsed, shape.name, Labelled(label, TlvFillerText(report.fillers)));
    }
    return true;
}

bool CheckTextFormat(const CommandShape& shape, const ParsedArguments& parsed, CliStreams& io,
                     int& exitCode) {
    // Spaced is the default passed in, so a command line without --format passes.
    if (FormatOf(parsed, ByteFormat::Spaced) != ByteFormat::Raw) return true;
    exitCode = UsageError(io, shape, "--format raw has no place in lines of text");
    return false;
}

}  // namespace keymint
