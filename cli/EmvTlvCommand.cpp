// SPDX-License-Identifier: Apache-2.0
#include "cli/EmvTlvCommand.h"

#include <sstream>

#include "cli/CliInput.h"
#include "cli/EmvInput.h"
#include "cli/EmvTree.h"

namespace keymint {
namespace {

// 10 MB of objects as spaced hex, and room to spare.
constexpr std::size_t kMaxTlvText = 64 * 1024 * 1024;
constexpr std::streamoff kPiece = 64 * 1024;

// The first 5F36 and the first 5F2A of a top-level object, while none was
// found in an earlier one: all that ContextOf reads of the whole.
void KeepContext(const TlvObject& object, std::vector<TlvObject>& context) {
    for (const std::uint32_t tag : {0x5F36u, 0x5F2Au}) {
        if (FindTlv(context, tag) != nullptr) continue;
        const std::vector<TlvObject> one = {object};
        if (const TlvObject* found = FindTlv(one, tag))
            context.push_back(MakeTlv(tag, found->value));
    }
}

}  // namespace

// The bytes are read twice, each top-level object dropped once used, so
// that memory holds one at a time, however many tiny objects there are:
// first for a fault (then nothing is written), the filler and the amounts'
// context, then to write each object as it comes.
int RunEmvTlv(const std::vector<std::string>& args, CliStreams& io) {
    const CommandShape shape = EmvShape("tlv", {{"--explain", false}, {"--json", false}}, 0, 1);
    ParsedArguments parsed;
    int exitCode = kExitOk;
    if (!PrepareCommand(shape, args, io, parsed, exitCode)) return exitCode;
    if (!CheckJsonFormat(shape, parsed, io, exitCode)) return exitCode;
    if (!CheckTextFormat(shape, parsed, io, exitCode)) return exitCode;

    std::string text;
    if (!TextArgument(parsed.positionals, 0, io, kMaxTlvText, text)) {
        return Failure(io, shape.name,
                       "more than " + std::to_string(kMaxTlvText) + " bytes on standard input");
    }
    std::string bytes;
    if (!ReadEmvBytes(shape, parsed, io, text, "", bytes, exitCode)) return exitCode;
    text.clear();
    text.shrink_to_fit();
    const TlvReadOptions options{.lenient = parsed.flags.count("--lenient") > 0};
    std::vector<TlvObject> context;
    TlvReport report;
    ReadTlvEach(bytes, options, report,
                [&context](const TlvObject& object) { KeepContext(object, context); });
    if (!ReportEmvObjects(shape, parsed, io, "", report, exitCode)) return exitCode;

    const TreeStyle style{.format = FormatOf(parsed, ByteFormat::Spaced),
                          .bits = parsed.flags.count("--explain") > 0,
                          .context = ContextOf(context)};
    if (parsed.flags.count("--json")) {
        // {"objects": [...], "notes": [...]} as dump(2) lays it out.
        JsonValue notes = JsonValue::array();
        if (!report.fillers.empty()) notes.push_back(TlvFillerText(report.fillers));
        io.out << "{\n  \"objects\": ";
        {
            EmvTreeJsonWriter objects(style, io.out, 2);
            ReadTlvEach(bytes, options, report,
                        [&objects](const TlvObject& object) { objects.Add(object); });
        }
        std::string notesJson = notes.dump(2);
        for (std::size_t at = notesJson.find('\n'); at != std::string::npos;
             at = notesJson.find('\n', at + 3))
            notesJson.insert(at + 1, "  ");
        io.out << ",\n  \"notes\": " << notesJson << "\n}\n";
    } else {
        // Lines go out in pieces: standard output has no buffer of its own.
        std::ostringstream piece;
        ReadTlvEach(bytes, options, report, [&](TlvObject& object) {
            std::vector<TlvObject> one;
            one.push_back(std::move(object));
            PrintEmvTree(one, style, piece);
            if (piece.tellp() < kPiece) return;
            io.out << piece.str();
            piece.str("");
        });
        io.out << piece.str();
    }
    return kExitOk;
}

}  // namespace keymint
