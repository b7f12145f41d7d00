// SPDX-License-Identifier: Apache-2.0
#include "cli/KeyBlockUnwrap.h"

#include "cipher/SecureWipe.h"
#include "cli/CliInput.h"
#include "cli/KeyBlockFrame.h"
#include "cli/KeyBlockReport.h"
#include "codecs/UTHHexUtilities.h"

namespace keymint {

// Reads the KBPK, then the block, unwraps it and prints the key raw, as JSON or as a report.
// Conflicting options are refused before any key is read, and no key is printed until the MAC has
// verified. The KBPK and the key's text are wiped on every way out.
int RunKeyBlockUnwrap(const std::vector<std::string>& args, CliStreams& io) {
    const CommandShape shape{
        .name = "key-block unwrap",
        .usage = kKeyBlockUsage,
        .options = Joined({{"--json", false}, {"--expect-kcv", true}}, KbpkOptions()),
        .maxPositionals = 1,
        .printsBytes = true};
    ParsedArguments parsed;
    int exitCode = kExitOk;
    if (!PrepareCommand(shape, args, io, parsed, exitCode)) return exitCode;
    if (!CheckJsonFormat(shape, parsed, io, exitCode)) return exitCode;
    if (KbpkReadsStandardInput(shape, parsed) && ReadsStandardInput(parsed.positionals, 0))
        return UsageError(io, shape, "standard input cannot give both the KBPK and the block");
    std::string kbpk;
    // Set up before ReadKbpk fills the string, so that each return below wipes it.
    WipeOnExit wipeKbpk(kbpk);
    if (!ReadKbpk(shape, parsed, io, kbpk, exitCode)) return exitCode;
    std::string text;
    if (!ReadBlockText(shape, parsed, io, text, exitCode)) return exitCode;

    // The block's form and the KBPK's fit to its version first, the
    // expected KCV next, the MAC last.
    KeyBlockUnwrapped result;
    const KeyBlockFault fault = UnwrapKeyBlock(text, kbpk, result);
    // A MAC mismatch is held back: a wrong KBPK causes one too, and --expect-kcv can then name the
    // KBPK as the cause.
    if (fault != KeyBlockFault::None && fault != KeyBlockFault::MacMismatch)
        return Failure(io, shape.name, result.problem);
    if (!CheckKbpkKcv(shape, parsed, result.parts.header.version, kbpk, io, exitCode))
        return exitCode;
    if (fault == KeyBlockFault::MacMismatch) {
        Failure(io, shape.name, result.problem);
        // Failure is called for its message alone; the exit code is the one for a failed check.
        return kExitCheckFailed;
    }

    const ByteFormat format = FormatOf(parsed, ByteFormat::Spaced);
    // Raw output is the key's bytes alone, with no report and no line end.
    if (format == ByteFormat::Raw) {
        io.out << result.key;
        return kExitOk;
    }
    std::string keyText = FormatBytes(result.key, format);
    WipeOnExit wipeKeyText(keyText);
    const KeyBlockCheckValue& kcv = result.checkValue;
    if (parsed.flags.count("--json")) {
        JsonValue report = ReportJson(result.parts);
        report["key_bytes"] = result.key.size();
        report["key"] = keyText;
        report["kcv"] = CheckValueJson(kcv);
        report["kbpk_kcv"] = CheckValueJson(result.kbpkCheckValue);
        // The report holds its own copy of the key text, which wipeKeyText does not reach.
        WriteJsonAndWipe(io.out, report);
        return kExitOk;
    }
    WriteReport(io.out, result.parts);
    const KeyBlockCheckValue& kbpkKcv = result.kbpkCheckValue;
    Row(io.out, "",
        {"MAC", "verified",
         "under the KBPK of KCV " + BytesToHex(kbpkKcv.value) + " (" +
             KcvMethodName(kbpkKcv.method) + ")"});
    // Written piece by piece, as a KeyBlockField would hold one more copy of the key text.
    Row(io.out, "", "key", keyText, std::to_string(result.key.size()) + " bytes");
    if (kcv.value.empty())
        Row(io.out, "",
            {"KCV", "none",
             "no check value for algorithm " + std::string(1, result.parts.header.algorithm)});
    else
        Row(io.out, "",
            {"KCV", BytesToHex(kcv.value), std::string("(") + KcvMethodName(kcv.method) + ")"});
    return kExitOk;
}

}  // namespace keymint
