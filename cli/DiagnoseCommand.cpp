// SPDX-License-Identifier: Apache-2.0
#include "cli/DiagnoseCommand.h"

#include "cipher/SecureWipe.h"
#include "cli/CliCommandFrame.h"
#include "cli/CliInput.h"
#include "cli/KeyInput.h"
#include "ep2/Diagnosis.h"
#include "ep2/SECep2Security.h"

namespace keymint {

namespace {

// Matches a peer's cipher text or MAC against the ways the given key can be used, and reports the
// result as text lines and an exit status. RunDiagnose drives the work in a fixed order: it parses
// the arguments, settles which options go together, reads the key, then the message and the peer's
// value, and checks their sizes. TDiagnosis does the trials, and Print sends its lines to the
// stream that suits the outcome. Later steps rely on earlier ones: the option readers look up
// values without testing for them, so the combination check must come first.
const char kDiagnoseUsage[] =
    "Usage: keymint-cli diagnose [OPTION]... KEY (--message TEXT | --hex-message HEX) --cipher "
    "HEX\n"
    "  or:  keymint-cli diagnose [OPTION]... KEY --cipher HEX\n"
    "  or:  keymint-cli diagnose [OPTION]... KEY (--message TEXT | --hex-message HEX) --mac HEX\n"
    "Finds which use of the 16-byte KEY a peer took: the plain key or one of its\n"
    "five session key variants. With a message and the peer's cipher text, it\n"
    "encrypts the message under every key use with padding on and off and prints\n"
    "each combination that gives the cipher text, as \"matches: Variant MAC Send,\n"
    "padding on\". With a cipher text alone, it decrypts under every key use and\n"
    "prints those whose result ends in a well-formed \"$80\" padding, best first.\n"
    "With a message and the peer's MAC (4 to 8 bytes), it tries MAC algorithms 1\n"
    "and 3 with padding methods 1, 2 and 3 under every key use (see \"mac\").\n"
    "  --message TEXT          the message's bytes as given\n"
    "  --hex-message HEX       the message as hex text\n"
    "  --cipher HEX            the peer's cipher text\n"
    "  --mac HEX               the peer's MAC\n"
    "  --key-file FILE, --key-env NAME\n"
    "                          read the key from a file or an environment variable\n"
    "  --expect-kcv HEX        run only when KEY's key check value begins with HEX\n"
    "  --lenient               read hex text as the window does\n"
    "A value of \"-\" is read from standard input (one value at most).\n"
    "Exit status: 0 when something matched; 1 when nothing did (what was tried\n"
    "is then written on standard error) or on an error; 2 wrong usage.\n";

// The key is the positional argument, so the message has to come through an option. The true
// beside each option means that it takes a value, which is then found in parsed.values.
const CommandShape kDiagnoseShape{
    .name = "diagnose",
    .usage = kDiagnoseUsage,
    .options = {{"--message", true}, {"--hex-message", true}, {"--cipher", true}, {"--mac", true}},
    .key = KeyPlace::Positional,
    .readsText = true};

// Stays below kDiagnoseShape: objects in one source file are initialised in the order of their
// definitions, and this one copies the shape's name.
const std::string kName = kDiagnoseShape.name;

// The value of an option, or all of standard input for "-".
bool OptionText(const ParsedArguments& parsed, const std::string& option, CliStreams& io,
                std::string& text, std::string& problem) {
    // at() throws when the option is absent, so a caller first makes sure that it was given,
    // through Has or CheckCombination.
    const std::string& value = parsed.values.at(option);
    if (value != "-") {
        text = value;
        return true;
    }
    // The bound keeps an endless input from filling memory. Only text from standard input is
    // measured here; a value given on the command line is taken at its full length.
    if (ReadBounded(io, kMaxMessageText, text)) return true;
    problem =
        option + ": more than " + std::to_string(kMaxMessageText) + " bytes on standard input";
    return false;
}

bool OptionHex(const ParsedArguments& parsed, const std::string& option, CliStreams& io,
               std::string& bytes, std::string& problem) {
    std::string text;
    // OptionText has already put the option's name in its problem, so this return adds nothing.
    // The hex reader's problem lacks the name and gets it below.
    if (!OptionText(parsed, option, io, text, problem)) return false;
    if (ReadHexText(text, ReadingOf(parsed), bytes, problem)) return true;
    problem = option + ": " + problem;
    return false;
}

// Checks which options go together: --cipher or --mac; a message, given
// once, with --mac and optionally with --cipher; standard input for one of
// them at most, and not for the key too.
bool CheckCombination(const ParsedArguments& parsed, std::string& problem) {
    const bool cipher = parsed.Has("--cipher"), mac = parsed.Has("--mac");
    const bool text = parsed.Has("--message"), hex = parsed.Has("--hex-message");
    // Equal flags mean that both options or neither were given, so one test refuses both cases.
    if (cipher == mac) {
        problem = "give --cipher HEX or --mac HEX";
    } else if (text && hex) {
        problem = "give the message once: --message TEXT or --hex-message HEX";
    } else if (mac && !text && !hex) {
        problem = "--mac needs the message: --message TEXT or --hex-message HEX";
    } else {
        // Standard input can be read to its end only once. With KEY and --cipher both "-", the
        // count is 2 and the command is refused before anything is read.
        int stdinReaders = KeyReadsStandardInput(kDiagnoseShape, parsed) ? 1 : 0;
        for (const char* option : {"--message", "--hex-message", "--cipher", "--mac"}) {
            const auto it = parsed.values.find(option);
            if (it != parsed.values.end() && it->second == "-") ++stdinReaders;
        }
        if (stdinReaders > 1) problem = "standard input can give one of the key and the texts";
    }
    // The result rests on problem being empty on entry; the branches only ever set it.
    return problem.empty();
}

// Matches on standard output, exit 0; none: what was tried on standard
// error, exit 1.
int Print(CliStreams& io, const std::vector<std::string>& lines, bool found) {
    for (const auto& line : lines) {
        if (found) {
            io.out << line << "\n";
        } else {
            io.err << "keymint-cli " << kName << ": " << line << "\n";
        }
    }
    return found ? kExitOk : kExitFailure;
}

}  // namespace

// Each step that fails returns at once with its own status, so TDiagnosis sees only input that
// passed every check above it. Usage faults are found before the key is read.
int RunDiagnose(const std::vector<std::string>& args, CliStreams& io) {
    ParsedArguments parsed;
    int exitCode = kExitOk;
    if (!PrepareCommand(kDiagnoseShape, args, io, parsed, exitCode)) return exitCode;
    std::string problem;
    if (!CheckCombination(parsed, problem)) return UsageError(io, kDiagnoseShape, problem);

    std::string key;
    // Set up before ReadKey fills key, so that every later return wipes it, the failing ones
    // included.
    WipeOnExit wipeKey(key);
    if (!ReadKey(kDiagnoseShape, parsed, kDoubleLengthKey, io, key, exitCode)) return exitCode;
    // Kept apart from the message itself because an empty message is still a given one: --message
    // "" must not turn into the trial with a cipher text alone.
    const bool messageGiven = parsed.Has("--message") || parsed.Has("--hex-message");
    std::string message;
    // CheckCombination let through one message option at most, so at most one of these two reads
    // runs and message is not overwritten.
    if (parsed.Has("--message") && !OptionText(parsed, "--message", io, message, problem))
        return Failure(io, kName, problem);
    if (parsed.Has("--hex-message") && !OptionHex(parsed, "--hex-message", io, message, problem))
        return Failure(io, kName, problem);
    const bool mac = parsed.Has("--mac");
    std::string peer;
    if (!OptionHex(parsed, mac ? "--mac" : "--cipher", io, peer, problem))
        return Failure(io, kName, problem);

    // The diagnosis checks these too; here they are named by their option.
    if (mac && (peer.size() < TMac::kMinLength || peer.size() > TMac::kMaxLength))
        return Failure(io, kName, "--mac: " + ByteCount(peer.size()) + ", a MAC has 4 to 8");
    const std::size_t block = CipherBlockSize(KeyType::Tdes);
    // The empty case needs its own test, as 0 % 8 is 0 and would pass for whole blocks. A text of
    // 12 bytes leaves 4 over and is refused.
    if (!mac && (peer.empty() || peer.size() % block != 0))
        return Failure(io, kName,
                       "--cipher: " + ByteCount(peer.size()) + ", not a whole number of " +
                           std::to_string(block) + "-byte blocks");
    // This limit holds for the cipher text trials only; with --mac a longer message goes on to the
    // diagnosis.
    if (!mac && message.size() > kLongestPaddedMessage)
        return Failure(io, kName,
                       "message: " + ByteCount(message.size()) +
                           ", a Triple-DES message has at most " +
                           std::to_string(kLongestPaddedMessage));

    const TDiagnosis diagnosis(0);
    TDiagnosisRequest request;
    request.key = key;
    request.messageGiven = messageGiven;
    request.message = message;
    request.peer = peer;
    request.peerIsMac = mac;
    TDiagnosisOutcome outcome;
    // An error means that the diagnosis could not be carried out. Finding no match is not an
    // error: it comes back as 0 with found false, and Print turns that into exit status 1.
    const std::int32_t error = diagnosis.Diagnose(request, outcome);
    if (error == 0) return Print(io, outcome.lines, outcome.found);
    return Failure(io, kName, diagnosis.ErrorText(error));
}

// A const object at namespace scope is local to its file unless declared extern before, which the
// header does.
const CliCommand kDiagnoseCommand{
    .name = "diagnose",
    .synopsis = "diagnose KEY ...",
    .summary = "which key use and padding made a peer's cipher\ntext or MAC",
    .usage = kDiagnoseUsage,
    .run = RunDiagnose,
};

}  // namespace keymint
