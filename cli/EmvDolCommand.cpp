// SPDX-License-Identifier: Apache-2.0
#include "cli/EmvDolCommand.h"

#include "cli/EmvInput.h"
#include "cli/EmvTree.h"
#include "payment/emv/Dol.h"
#include "payment/emv/EmvTags.h"

namespace keymint {
namespace {

// The entries, one line each: tag, name, length.
void PrintEntries(const std::vector<DolEntry>& entries, CliStreams& io) {
    for (const DolEntry& entry : entries) {
        io.out << TagText(entry.tag) << "  " << EmvTagName(entry.tag) << "  " << entry.length
               << "\n";
    }
}

// The data must be as long as the DOL's lengths together, since the pieces carry no tags or
// lengths of their own. A DOL of 9F02 06 9F37 04 asks for 10 bytes, so 9 bytes are refused and the
// message gives both numbers.
int SplitData(const CommandShape& shape, const ParsedArguments& parsed, CliStreams& io,
              const std::vector<DolEntry>& entries) {
    std::string data;
    int exitCode = kExitOk;
    if (!ReadEmvBytes(shape, parsed, io, parsed.values.at("--data"), "--data", data, exitCode)) {
        return exitCode;
    }
    std::vector<DolPiece> pieces;
    if (!SplitDolData(entries, data, pieces)) {
        return Failure(io, shape.name,
                       "--data: " + ByteCount(data.size()) + ", the DOL asks for " +
                           std::to_string(DolDataLength(entries)));
    }
    // All pieces are gathered before the first is printed, because an amount may stand ahead of
    // the currency it depends on: 9F02 often comes before 5F2A in a DOL.
    std::vector<TlvObject> asObjects;  // for the currency exponent of amounts
    for (const DolPiece& piece : pieces) asObjects.push_back(MakeTlv(piece.entry.tag, piece.value));
    const TreeStyle style{.format = FormatOf(parsed, ByteFormat::Spaced),
                          .bits = false,
                          .context = ContextOf(asObjects)};
    for (const DolPiece& piece : pieces) {
        io.out << EmvLine(piece.entry.tag, piece.value, false, style) << "\n";
    }
    return kExitOk;
}

// Does the reverse of SplitData: the objects may come in any order, and the DOL's entries decide
// the order and length of what is put out.
int BuildData(const CommandShape& shape, const ParsedArguments& parsed, CliStreams& io,
              const std::vector<DolEntry>& entries) {
    std::string bytes;
    int exitCode = kExitOk;
    if (!ReadEmvBytes(shape, parsed, io, parsed.values.at("--tlv"), "--tlv", bytes, exitCode)) {
        return exitCode;
    }
    std::vector<TlvObject> objects;
    TlvReport report;
    if (!ReadEmvObjects(shape, parsed, io, bytes, "--tlv", objects, report, exitCode)) {
        return exitCode;
    }
    std::vector<DolPiece> pieces;
    const std::string data = BuildDolData(entries, objects, pieces);
    // How each entry was filled goes to standard error, so standard output holds the data alone
    // and can be piped on. --quiet drops these notes and leaves the data unchanged.
    if (!IsQuiet(parsed)) {
        for (const DolPiece& piece : pieces) {
            io.err << "keymint-cli " << shape.name << ": " << EmvTagLabel(piece.entry.tag) << ", "
                   << ByteCount(piece.entry.length) << ": " << DolRuleText(piece) << "\n";
        }
    }
    const ByteFormat format = FormatOf(parsed, ByteFormat::Spaced);
    // Raw output gets no newline, since that would add a byte to the data.
    io.out << FormatBytes(data, format) << (format == ByteFormat::Raw ? "" : "\n");
    return kExitOk;
}

}  // namespace

// The DOL is the one positional argument, and the limits of 1 and 1 make positionals[0] below
// valid. It is parsed in full before a mode is chosen, so a malformed DOL fails the same way with
// --data, with --tlv or alone.
int RunEmvDol(const std::vector<std::string>& args, CliStreams& io) {
    const CommandShape shape = EmvShape("dol", {{"--data", true}, {"--tlv", true}}, 1, 1);
    ParsedArguments parsed;
    int exitCode = kExitOk;
    if (!PrepareCommand(shape, args, io, parsed, exitCode)) return exitCode;
    if (parsed.Has("--data") && parsed.Has("--tlv")) {
        return UsageError(io, shape, "--data and --tlv exclude each other");
    }
    // Only --tlv puts out bytes by themselves, so only there can the raw format be used. The other
    // two modes print lines of text and must pass this check.
    if (!parsed.Has("--tlv") && !CheckTextFormat(shape, parsed, io, exitCode)) return exitCode;

    std::string dol;
    if (!ReadEmvBytes(shape, parsed, io, parsed.positionals[0], "DOL", dol, exitCode)) {
        return exitCode;
    }
    std::vector<DolEntry> entries;
    TlvReport report;
    if (ReadDol(dol, entries, report) != TlvFault::None) {
        return Failure(io, shape.name, "DOL: " + TlvFaultText(report));
    }
    if (parsed.Has("--data")) return SplitData(shape, parsed, io, entries);
    if (parsed.Has("--tlv")) return BuildData(shape, parsed, io, entries);
    PrintEntries(entries, io);
    return kExitOk;
}

}  // namespace keymint
