// SPDX-License-Identifier: Apache-2.0
#include "cli/EmvTraceCommand.h"

#include <fcntl.h>

#include <cerrno>
#include <system_error>

#include "cipher/PosixIo.h"
#include "cipher/SecureWipe.h"
#include "cli/CliInput.h"
#include "cli/EmvCaKeysCommand.h"
#include "cli/EmvCardInput.h"
#include "cli/EmvTraceReport.h"
#include "cli/KeyInput.h"
#include "cli/SecretInput.h"
#include "payment/emv/EmvDate.h"

namespace keymint {

// Reads a card-terminal trace and either checks its transaction or prints it back redacted.
// RunEmvTrace settles which options may go together before it reads any key or trace, then
// ReadOptions gathers date, CA keys and IMK, and ReadTraceFile loads the text. RunTrace turns text
// and options into a report, which is written as JSON or plain text and decides the exit status.
// With --redact, ReadOptions and RunTrace are skipped and Redact writes the result instead.
const char kEmvTraceUsage[] =
    "Usage: keymint-cli emv trace [--ca-keys FILE] [--imk ...] [--date YYMMDD]\n"
    "                             [--json] [TRACE]\n"
    "  or:  keymint-cli emv trace --redact [TRACE]\n"
    "A card-terminal trace read and its whole transaction checked. TRACE is a\n"
    "file (\"-\" or none: standard input) of the commands a terminal sent a card\n"
    "and its answers, in any common shape, found line by line: bare hex, command\n"
    "and answer alternating; lines marked >> and << (any run of two or more),\n"
    "--> and <--, C-APDU: and R-APDU:, CAPDU: and RAPDU:, send: and recv:, In:\n"
    "and Out:, REQ and RES, APDU: and SW: (a debug log's SW: holds the whole\n"
    "answer); a replay file's C:COMMAND:SW:RESPONSE lines. Hex spaced or not, in\n"
    "either case; a [time stamp] before and a (note) after the hex are skipped,\n"
    "and so are other lines (counted in a note). T=0's 61 xx and GET RESPONSE,\n"
    "and 6C xx and the command sent again, are joined into one exchange.\n"
    "One line an exchange: number, command, what it asked for, status word and\n"
    "its meaning, then the answer's objects as \"emv tlv\" prints them. The\n"
    "transaction of the last application selected is checked: records (every\n"
    "record the AFL names read), data object lists (PDOL, CDOL1, CDOL2 against\n"
    "the data sent), offline data authentication (SDA, DDA or CDA as the trace\n"
    "shows it), application cryptogram (the recipe that made the first GENERATE\n"
    "AC's, with --imk), terminal verification results (each TVR bit against\n"
    "what the trace shows) and application transaction counter; each passed,\n"
    "failed or not run, with its reason. The PIN of a VERIFY is never printed.\n"
    "  --ca-keys FILE          CA keys besides the shipped test keys, as \"emv oda\"\n"
    "                          takes them; a CA key not known leaves offline data\n"
    "                          authentication not run\n"
    "  --imk HEX, --imk-file FILE, --imk-env NAME\n"
    "                          the issuer master key (16 bytes) of the cryptogram\n"
    "  --expect-kcv HEX        refuse the IMK unless its check value begins so\n"
    "  --kcv-method METHOD     zeros (default) or cmac\n"
    "  --date YYMMDD           the transaction date of the certificates' expiry;\n"
    "                          without it 9A of the CDOL1 data, else today (UTC)\n"
    "  --json                  one JSON object: \"exchanges\", \"checks\" (\"check\",\n"
    "                          \"verdict\", \"why\"), \"result\" and \"notes\"; hex in\n"
    "                          upper case without spaces\n"
    "  --format FORMAT         the objects' values as spaced (default), hex or base64\n"
    "  --redact                print the trace back in its shape, line for line,\n"
    "                          with the PAN's middle digits 0, names X and a\n"
    "                          plaintext PIN block zeros after its control byte\n"
    "  -q, --quiet             no warnings on standard error\n"
    "Exit status: 0 every check that ran passed (or --redact read the trace); 1\n"
    "the trace cannot be read (empty, no command, broken hex, a line cut short\n"
    "with ... by the tool that printed it: one line on standard error names it),\n"
    "or a bad key, date or key file; 2 wrong usage; 4 a check failed.\n";

namespace {

// 10 MB of exchanges as spaced hex with marks, and room to spare.
constexpr std::size_t kMaxTraceText = 64 * 1024 * 1024;

// Unlike the key names of the script commands, this set has a fourth name, --expect-kcv, with
// which the user can have a wrong IMK refused.
const KeyOptions kImkOptions{"--imk", "--imk-file", "--imk-env", "--expect-kcv", "IMK"};

const CommandShape kTraceShape{.name = "emv trace",
                               .usage = kEmvTraceUsage,
                               .options = {{"--ca-keys", true},
                                           {"--imk", true},
                                           {"--imk-file", true},
                                           {"--imk-env", true},
                                           {"--expect-kcv", true},
                                           {"--kcv-method", true},
                                           {"--date", true},
                                           {"--json", false},
                                           {"--redact", false}},
                               .maxPositionals = 1,
                               .printsBytes = true};

// Tells whether any of the three sources of the IMK was named; it does not look at the value.
bool GivesImk(const ParsedArguments& parsed) {
    return parsed.Has("--imk") || parsed.Has("--imk-file") || parsed.Has("--imk-env");
}

// The trace's text from TRACE or standard input, through a wiped buffer: a
// VERIFY in it may hold a PIN.
bool ReadTraceFile(const ParsedArguments& parsed, CliStreams& io, std::string& text,
                   int& exitCode) {
    const bool standardInput = ReadsStandardInput(parsed.positionals, 0);
    std::string problem;
    if (standardInput) {
        // The limit keeps an endless or huge input from filling memory; the same kMaxTraceText
        // holds for a file below.
        if (!ReadBounded(io, kMaxTraceText, text)) problem = "standard input: more than 64 MiB";
    } else {
        const std::string& path = parsed.positionals[0];
        // O_CLOEXEC keeps the descriptor from being inherited by a program started with exec.
        const int fd = OpenFile(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) {
            problem = "cannot open '" + path + "': " + std::generic_category().message(errno);
        } else {
            if (!ReadSecret(fd, kMaxTraceText, text)) problem = "'" + path + "': more than 64 MiB";
            // Reached whether or not the read succeeded, so the descriptor does not leak when the
            // text is too long.
            CloseFile(fd);
        }
    }
    if (problem.empty()) return true;
    exitCode = Failure(io, kTraceShape.name, problem);
    return false;
}

bool ReadOptions(ParsedArguments& parsed, CliStreams& io, TraceOptions& options, CaKeySet& keys,
                 int& exitCode) {
    std::string problem;
    // A malformed date ends the command here, before a key file is opened or a key is read.
    if (parsed.Has("--date") &&
        !ReadEmvDateText(parsed.values.at("--date"), options.date, problem)) {
        exitCode = Failure(io, kTraceShape.name, "--date: " + problem);
        return false;
    }
    // Both dates go to RunTrace: the one from --date if given, and today's for when neither the
    // option nor the trace supplies one.
    options.today = OdaToday();
    options.kcvMethod = KcvMethodOf(parsed, KeyType::Tdes);
    if (!LoadCaKeysOption(kTraceShape, parsed, io, keys, exitCode)) return false;
    // options keeps only a pointer, so the caller's keys must live as long as options is used;
    // RunEmvTrace holds both as locals for that reason.
    options.caKeys = &keys;
    // The IMK is optional. Without it options.imk stays empty and the command goes on, with the
    // cryptogram check not run.
    if (!GivesImk(parsed)) return true;
    // The shared shape is const, so a copy tells ReadKey that the key comes from an option.
    CommandShape keyShape = kTraceShape;
    keyShape.key = KeyPlace::Option;
    return ReadKey(keyShape, parsed, kDoubleLengthKey, io, options.imk, exitCode, kImkOptions);
}

int Redact(const ParsedArguments& parsed, const std::string& text, CliStreams& io) {
    std::string redacted;
    TraceReadError error;
    // The redacted text is built whole before any of it is written, so a trace that cannot be read
    // leaves standard output empty.
    if (!RedactTrace(text, redacted, error)) return Failure(io, kTraceShape.name, error.problem);
    io.out << redacted;
    // Changing the PAN or other signed fields breaks whatever was computed over them, so a later
    // check of the redacted trace may fail although the original passed.
    Warning(io, parsed, kTraceShape.name,
            "signed data (certificates, signatures, cryptograms) no longer verifies after "
            "redaction");
    return kExitOk;
}

}  // namespace

int RunEmvTrace(const std::vector<std::string>& args, CliStreams& io) {
    ParsedArguments parsed;
    int exitCode = kExitOk;
    if (!PrepareCommand(kTraceShape, args, io, parsed, exitCode) ||
        !CheckJsonFormat(kTraceShape, parsed, io, exitCode))
        return exitCode;
    // Raw is refused because the objects' values are printed within lines of text or JSON strings,
    // where bare bytes would not fit.
    if (FormatOf(parsed, ByteFormat::Spaced) == ByteFormat::Raw)
        return UsageError(io, kTraceShape, "--format takes spaced, hex or base64 here");
    const bool redact = parsed.Has("--redact");
    // Redaction gives the trace back in its own shape and runs no check, so an output form, a key
    // or a date would have nothing to act on.
    if (redact && (parsed.Has("--json") || parsed.Has("--ca-keys") || parsed.Has("--date") ||
                   parsed.Has("--format") || GivesImk(parsed)))
        return UsageError(io, kTraceShape, "--redact goes with TRACE and -q alone");
    // "-" as a value stands for standard input. --imk-env is not tested, since its value names a
    // variable.
    const bool imkFromInput = (parsed.Has("--imk") && parsed.values.at("--imk") == "-") ||
                              (parsed.Has("--imk-file") && parsed.values.at("--imk-file") == "-") ||
                              (parsed.Has("--ca-keys") && parsed.values.at("--ca-keys") == "-");
    // Standard input can be read only once. "--imk -" with no TRACE is refused, because TRACE
    // would then come from there too; "--imk -" with a named trace file is fine.
    if (imkFromInput && ReadsStandardInput(parsed.positionals, 0))
        return UsageError(io, kTraceShape,
                          "standard input can give one of TRACE, the IMK and the CA keys");

    TraceOptions options;
    // Declared after options, the guard is destroyed before it and so wipes a string that still
    // exists. It covers the early returns between here and the explicit wipe.
    WipeOnExit wipeKey(options.imk);
    CaKeySet keys;
    if (!redact && !ReadOptions(parsed, io, options, keys, exitCode)) return exitCode;
    std::string text;
    // The text may hold a PIN in the clear, so it is wiped on every return, those of a failed read
    // and of Redact included.
    WipeOnExit wipeText(text);
    if (!ReadTraceFile(parsed, io, text, exitCode)) return exitCode;
    if (redact) return Redact(parsed, text, io);

    TraceReport report;
    TraceReadError error;
    const bool read = RunTrace(text, options, report, error);
    // The IMK is of no use once RunTrace is done, so it goes before the result is even looked at,
    // not only when the function ends.
    SecureWipe(options.imk);
    // A trace that cannot be read gives status 1 and no report, as distinct from one that was read
    // but failed a check.
    if (!read) return Failure(io, kTraceShape.name, error.problem);
    const ByteFormat format = FormatOf(parsed, ByteFormat::Spaced);
    if (parsed.Has("--json"))
        io.out << TraceJson(report, format).dump(2) << "\n";
    else
        WriteTraceText(io.out, report, format);
    // The report has been written in full by now, so a failed check changes only the exit status,
    // to 4, and not what is printed.
    return report.passed ? kExitOk : kExitCheckFailed;
}

}  // namespace keymint
