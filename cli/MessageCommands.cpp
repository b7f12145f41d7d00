// SPDX-License-Identifier: Apache-2.0
#include "cli/MessageCommands.h"

#include <array>
#include <utility>

#include "cipher/SecureWipe.h"
#include "cli/CliCommandFrame.h"
#include "cli/CliInput.h"
#include "cli/KeyInput.h"
#include "ep2/KeyUse.h"
#include "ep2/SECep2Security.h"

namespace keymint {

namespace {

// Encrypts and decrypts messages with two-key Triple-DES for the command line. Both commands start
// in ReadMessageRequest, which checks the usage, reads the key, reads the text and leaves in a
// MessageRequest the key to use, either KEY itself or a variant derived from it. RunEncrypt and
// RunDecrypt then turn the text into bytes, call TSECep2Security and print through WriteResult.
// Decryption also judges the padding, which can end in a warning or, with --strict-padding, in a
// separate exit status.
constexpr std::size_t kBlockBytes = 8;

const char kEncryptUsage[] =
    "Usage: keymint-cli encrypt [OPTION]... KEY [MESSAGE]\n"
    "Encrypts MESSAGE with two-key Triple-DES in CBC mode from a zero IV and\n"
    "prints the cipher text.\n"
    "  --hex                   MESSAGE is hex text; without it, its bytes are\n"
    "                          encrypted as given\n"
    "  --use NAME              the key to use: plain (default), tc, mac-send,\n"
    "                          mac-receive, encryption or pin (a session key\n"
    "                          variant of KEY)\n"
    "  --no-padding            pad only to fill a partial block; by default 80 00 ..\n"
    "                          is always appended\n"
    "  --format FORMAT         spaced (default), hex, base64 or raw\n"
    "  --key-file FILE, --key-env NAME\n"
    "                          read the key from a file or an environment variable\n"
    "  --expect-kcv HEX        run only when the key check value of KEY (before\n"
    "                          any --use) begins with HEX\n"
    "  --lenient               read hex text as the window does\n"
    "Without MESSAGE, or with \"-\", the message is all of standard input (a final\n"
    "line end included), at most 16 KiB. KEY must be 16 bytes. A padded message\n"
    "longer than 248 bytes is \"Error 7\" (exit status 1).\n";

const char kDecryptUsage[] =
    "Usage: keymint-cli decrypt [OPTION]... KEY [CIPHERHEX]\n"
    "Decrypts hex cipher text made by \"encrypt\" and prints the message.\n"
    "  --text                  write the message bytes raw (as --format raw)\n"
    "  --use NAME              plain (default), tc, mac-send, mac-receive,\n"
    "                          encryption or pin\n"
    "  --no-padding            keep the padding; by default the last 80 and all\n"
    "                          after it go\n"
    "  --strict-padding        when the padding is not sound, print the reason\n"
    "                          and exit with status 3 instead of the message\n"
    "  --format FORMAT         spaced (default), hex, base64 or raw\n"
    "  --key-file FILE, --key-env NAME\n"
    "                          read the key from a file or an environment variable\n"
    "  --expect-kcv HEX        run only when the key check value of KEY (before\n"
    "                          any --use) begins with HEX\n"
    "  --lenient               read hex text as the window does\n"
    "  -q, --quiet             print no padding warnings\n"
    "Without CIPHERHEX, or with \"-\", it is read from standard input (at most\n"
    "16 KiB). When the decrypted bytes hold no 80 (the message is then empty) or\n"
    "bytes other than 00 follow the last 80, a warning says so and what it\n"
    "usually means; the message is printed as the window shows it. KEY must be\n"
    "16 bytes; cipher text that is not whole 8-byte blocks is \"Error 10\"; both\n"
    "exit with status 1.\n";

// The name does more than label output: ReadMessageRequest compares it with "encrypt" to choose
// between "message" and "cipher text" in its errors. A change of name has to be made there too.
const CommandShape kMessageEncryptShape{
    .name = "encrypt",
    .usage = kEncryptUsage,
    .options = {{"--hex", false}, {"--use", true}, {"--no-padding", false}},
    .maxPositionals = 1,
    .key = KeyPlace::Positional,
    .readsText = true,
    .printsBytes = true};
// There is no --hex here because cipher text is read as hex in every case; --text concerns the
// output.
const CommandShape kMessageDecryptShape{.name = "decrypt",
                                        .usage = kDecryptUsage,
                                        .options = {{"--text", false},
                                                    {"--use", true},
                                                    {"--no-padding", false},
                                                    {"--strict-padding", false}},
                                        .maxPositionals = 1,
                                        .key = KeyPlace::Positional,
                                        .readsText = true,
                                        .printsBytes = true};

// The "Use key" choice of the window by its --use name; the plain key when
// the option is not given.
bool ReadKeyChoice(const ParsedArguments& parsed, TKeyUse& use) {
    auto it = parsed.values.find("--use");
    if (it == parsed.values.end()) {
        use = PlainKeyUse;
        return true;
    }
    // An unknown name yields a null row, which is why use is assigned only after the test. The
    // caller then reports the valid names with BadKeyChoice.
    const TKeyUseRow* row = FindKeyUse(it->second);
    if (row != nullptr) use = row->use;
    return row != nullptr;
}

// "--use takes plain, tc, mac-send, mac-receive, encryption or pin"
std::string BadKeyChoice() {
    // The names come from kKeyUses, the table's own rows, so a row added there shows up in this
    // message without a change here.
    std::string text = "--use takes";
    for (std::size_t i = 0; i < kKeyUses.size(); ++i) {
        // With six rows, i = 0 gets a space, i = 1 to 4 get a comma, and i = 5 gets " or ". The
        // first test wins, so a table of one row would give no "or".
        text += i == 0 ? " " : i + 1 == kKeyUses.size() ? " or " : ", ";
        text += kKeyUses[i].option;
    }
    return text;
}

// Everything a message command needs before it runs: the key to use (the
// plain key or one of its variants) and the text of its second argument.
struct MessageRequest {
    // With --use this is the derived variant, not the KEY that was typed.
    std::string key;
    std::string text;
    // Runs on every return from RunEncrypt and RunDecrypt, including those where
    // ReadMessageRequest gave up halfway. The strings are still alive in this body, as members are
    // destroyed after it.
    ~MessageRequest() {
        SecureWipe(key);
        SecureWipe(text);
    }
};

// Checks the usage, reads the key and the text; false with exitCode.
bool ReadMessageRequest(const CommandShape& shape, const std::vector<std::string>& args,
                        CliStreams& io, ParsedArguments& parsed, MessageRequest& request,
                        int& exitCode) {
    if (!PrepareCommand(shape, args, io, parsed, exitCode)) return false;
    TKeyUse use = PlainKeyUse;
    // The --use name is checked before the key is read, so a misspelt name costs no read of a key
    // file or standard input.
    if (!ReadKeyChoice(parsed, use)) {
        exitCode = UsageError(io, shape, BadKeyChoice());
        return false;
    }
    const std::string argument = shape.name == "encrypt" ? "message" : "cipher text";
    // KEY is still the first positional until ReadKey takes it.
    const std::size_t textIndex =
        parsed.values.count("--key-file") || parsed.values.count("--key-env") ? 0 : 1;
    // Both would draw on the same stream, and the first reader would leave nothing for the second.
    // A missing second argument counts as standard input, just like "-".
    if (KeyReadsStandardInput(shape, parsed) && ReadsStandardInput(parsed.positionals, textIndex)) {
        exitCode =
            UsageError(io, shape, "standard input cannot give both the key and the " + argument);
        return false;
    }
    std::string key;
    WipeOnExit wipeKey(key);
    // The key must be double length, and KeyVariant below depends on that. The local copy holds
    // KEY itself; the caller receives only the key to use.
    if (!ReadKey(shape, parsed, kDoubleLengthKey, io, key, exitCode)) return false;
    // ReadKey has removed a positional KEY by now, so the text is at index 0 in either case. This
    // limit is on what is read in, and the shorter limit for a padded message is applied later by
    // Encrypt3DES.
    if (!TextArgument(parsed.positionals, 0, io, kMaxMessageText, request.text)) {
        exitCode = Failure(io, shape.name,
                           argument + ": more than " + std::to_string(kMaxMessageText) +
                               " bytes on standard input, far more than a message can take");
        return false;
    }
    // Derivation comes last, after any check of --expect-kcv, which keeps that check about KEY
    // before --use, as the usage text promises.
    if (use == PlainKeyUse) {
        request.key = key;
    } else {
        TSECep2Security security(0);
        security.KeyVariant(VariantIndexOf(use), key, request.key);  // 0: the key has 16 bytes
    }
    return true;
}

// Either spelling asks for raw bytes. RunDecrypt refuses --text together with --format before it
// calls this, so the two cannot disagree.
bool WantsRaw(const ParsedArguments& parsed) {
    return parsed.flags.count("--text") || FormatOf(parsed, ByteFormat::Spaced) == ByteFormat::Raw;
}

// Finish must follow the last Write, as it closes the output in the chosen format.
void WriteResult(std::ostream& out, const std::string& bytes, ByteFormat format) {
    ByteWriter writer(out, format);
    writer.Write(bytes);
    writer.Finish();
}

// What is wrong with the "$80" padding of decrypted bytes, or "" when it is
// sound: a last 80 followed by zero bytes only.
std::string PaddingProblem(const std::string& plain) {
    // The search runs from the end because a message may hold 80 bytes of its own. In 41 80 42 80
    // 00 00 00 00 the marker is the 80 at index 3, and the one at index 1 belongs to the message.
    const std::size_t marker = plain.rfind('\x80');
    if (marker == std::string::npos)
        return "no 80 byte in the " + ByteCount(plain.size()) +
               " decrypted, so the message is empty";
    const std::size_t after = plain.size() - marker - 1;
    // When the 80 is the very last byte, the search starts at the end of the string and finds
    // nothing, so padding of a lone 80 counts as sound.
    if (plain.find_first_not_of('\0', marker + 1) == std::string::npos) return "";
    // Positions are printed counting from 1. For 31 80 00 00 05 00 00 00 the marker is index 1, so
    // after is 8 - 1 - 1 = 6 and the text says byte 2 of 8.
    return ByteCount(after) + " after the last 80 (byte " + std::to_string(marker + 1) + " of " +
           std::to_string(plain.size()) + ") are not all 00";
}

// Starts with a semicolon because it is appended directly to the text of PaddingProblem, both in
// the strict error and in the warning.
const char kPaddingHint[] =
    "; this usually means a wrong key or variant, or that the sender did not pad";

}  // namespace

int RunEncrypt(const std::vector<std::string>& args, CliStreams& io) {
    ParsedArguments parsed;
    MessageRequest request;
    int exitCode = kExitOk;
    if (!ReadMessageRequest(kMessageEncryptShape, args, io, parsed, request, exitCode))
        return exitCode;

    // Starts as the text itself, which is the message when --hex is absent; with --hex,
    // ReadHexText puts the decoded bytes here. This copy lies outside MessageRequest, so it needs
    // its own wipe.
    std::string message = request.text;
    WipeOnExit wipeMessage(message);
    std::string problem;
    if (parsed.flags.count("--hex") &&
        !ReadHexText(request.text, ReadingOf(parsed), message, problem))
        return Failure(io, "encrypt", "message: " + problem);

    TSECep2Security security(0);
    std::string cipherText;
    // By default padding is added even to whole blocks: an 8-byte message gives 16 bytes of cipher
    // text, but 8 with --no-padding. A 5-byte message gives 8 either way.
    const bool padding = !parsed.flags.count("--no-padding");
    const std::int32_t error = security.Encrypt3DES(message, request.key, padding, cipherText);
    // This error gets its own wording because the message size is known here; other codes are
    // printed as bare numbers.
    if (error == MessageTooLongError)
        return Failure(io, "encrypt",
                       "message: " + ByteCount(message.size()) + ", longer than the " +
                           std::to_string(kLongestPaddedMessage) +
                           " bytes a padded message may take (Error 7)");
    if (error != 0) return Failure(io, "encrypt", "Error " + std::to_string(error));
    WriteResult(io.out, cipherText, FormatOf(parsed, ByteFormat::Spaced));
    return kExitOk;
}

int RunDecrypt(const std::vector<std::string>& args, CliStreams& io) {
    ParsedArguments parsed;
    MessageRequest request;
    int exitCode = kExitOk;
    if (!ReadMessageRequest(kMessageDecryptShape, args, io, parsed, request, exitCode))
        return exitCode;
    // These option clashes are looked at after ReadMessageRequest, so a problem with the key or
    // the text is reported ahead of them.
    if (parsed.flags.count("--text") && parsed.values.count("--format"))
        return UsageError(io, kMessageDecryptShape, "--text is --format raw; give one of them");
    const bool padding = !parsed.flags.count("--no-padding");
    if (!padding && parsed.flags.count("--strict-padding"))
        return UsageError(io, kMessageDecryptShape,
                          "--strict-padding checks the padding that --no-padding keeps");

    std::string cipherText;
    std::string problem;
    if (!ReadHexText(request.text, ReadingOf(parsed), cipherText, problem))
        return Failure(io, "decrypt", "cipher text: " + problem);
    // Tested before decrypting so that the error can name the size: 20 bytes leave 20 % 8 = 4 and
    // are refused. Empty cipher text passes this test.
    if (cipherText.size() % kBlockBytes != 0)
        return Failure(io, "decrypt",
                       "cipher text: " + ByteCount(cipherText.size()) +
                           ", not a whole number of 8-byte blocks (Error 10)");

    // Decrypted once without and once with the padding removed, so that the
    // message is exactly what the window shows and the padding can be judged.
    TSECep2Security security(0);
    std::string plain;
    WipeOnExit wipePlain(plain);
    std::string message;
    WipeOnExit wipeMessage(message);
    // The first pass keeps the padding, since PaddingProblem needs the bytes that the second pass
    // strips. The second runs only if the first succeeded, so the first error is the one reported.
    std::int32_t error = security.Decrypt3DES(cipherText, request.key, false, plain);
    if (error == 0 && padding) error = security.Decrypt3DES(cipherText, request.key, true, message);
    if (error != 0) return Failure(io, "decrypt", "Error " + std::to_string(error));
    if (padding) {
        const std::string paddingProblem = PaddingProblem(plain);
        // Returns before WriteResult, so in strict mode a message with unsound padding never
        // reaches the output.
        if (!paddingProblem.empty() && parsed.flags.count("--strict-padding")) {
            io.err << "keymint-cli decrypt: padding: " << paddingProblem << kPaddingHint << "\n";
            return kExitPadding;
        }
        // Takes parsed so that --quiet can silence it. The message is still printed afterwards and
        // the exit status stays that of success.
        if (!paddingProblem.empty())
            Warning(io, parsed, "decrypt", "padding: " + paddingProblem + kPaddingHint);
    } else {
        // With --no-padding the second pass was skipped and message is still empty, so the
        // unstripped bytes become the result. wipeMessage was set up earlier and covers this copy
        // too.
        message = plain;
    }
    WriteResult(io.out, message,
                WantsRaw(parsed) ? ByteFormat::Raw : FormatOf(parsed, ByteFormat::Spaced));
    return kExitOk;
}

// The name agrees with kMessageEncryptShape and with the one RunEncrypt passes to Failure; keep
// them the same so that help and errors speak of one command.
const CliCommand kEncryptCommand{
    .name = "encrypt",
    .synopsis = "encrypt KEY [MESSAGE]",
    .summary = "two-key Triple-DES, CBC, zero IV, \"$80\" padding",
    .usage = kEncryptUsage,
    .run = RunEncrypt,
};

// Shares its usage text with kMessageDecryptShape, so help and usage errors draw on the same
// wording.
const CliCommand kDecryptCommand{
    .name = "decrypt",
    .synopsis = "decrypt KEY [CIPHERHEX]",
    .summary = "the message of a cipher text made by encrypt",
    .usage = kDecryptUsage,
    .run = RunDecrypt,
};

}  // namespace keymint
