// SPDX-License-Identifier: Apache-2.0
#include "cli/DukptIk.h"

#include "cli/DukptFrame.h"

namespace keymint {

// Derives the initial key of a KSN from the BDK and writes it as JSON, a line of text or bare
// bytes.
int RunDukptIk(const std::vector<std::string>& args, CliStreams& io) {
    const CommandShape shape = DukptShape("dukpt ik", {{"--json", false}}, 0);
    DukptRequest request;
    int exitCode = kExitOk;
    // true refuses the --ik* options: the initial key is the result here, so the BDK has to be the
    // source.
    if (!PrepareDukptRequest(shape, true, args, io, request, exitCode)) return exitCode;
    if (!RefuseRawWithJson(shape, request.parsed, true, io, exitCode)) return exitCode;
    DukptKeyReport report;
    const DukptError error = DukptInitialKey(request.key, request.ksn, report);
    if (error != DukptError::None) return Failure(io, shape.name, DukptErrorText(error));
    const ByteFormat format = FormatOf(request.parsed, ByteFormat::Spaced);
    if (request.parsed.flags.count("--json")) {
        JsonValue json = DukptKeyJson(report, format);
        WriteJsonAndWipe(io.out, json);
    } else if (format == ByteFormat::Raw) {
        // Raw is the key's bytes alone, without a line end, so a pipe receives nothing that is not
        // key.
        io.out << report.key;
    } else {
        WriteDukptKeyLine(io.out, report, format);
    }
    return kExitOk;
}

}  // namespace keymint
