// SPDX-License-Identifier: Apache-2.0
#include "cli/EmvTlvCommand.h"

#include "cli/CliInput.h"
#include "cli/EmvInput.h"
#include "cli/EmvTree.h"

namespace keymint {
namespace {

// 10 MB of objects as spaced hex, and room to spare.
constexpr std::size_t kMaxTlvText = 64 * 1024 * 1024;

}  // namespace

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
    std::vector<TlvObject> objects;
    TlvReport report;
    if (!ReadEmvObjects(shape, parsed, io, bytes, "", objects, report, exitCode)) return exitCode;

    const TreeStyle style{.format = FormatOf(parsed, ByteFormat::Spaced),
                          .bits = parsed.flags.count("--explain") > 0,
                          .context = ContextOf(objects)};
    if (parsed.flags.count("--json")) {
        JsonValue notes = JsonValue::array();
        if (!report.fillers.empty()) notes.push_back(TlvFillerText(report.fillers));
        const JsonValue result = {{"objects", EmvTreeJson(objects, style)}, {"notes", notes}};
        io.out << result.dump(2) << "\n";
    } else {
        PrintEmvTree(objects, style, io.out);
    }
    return kExitOk;
}

}  // namespace keymint
