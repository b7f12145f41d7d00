// SPDX-License-Identifier: Apache-2.0
#include "cli/CipherCommand.h"

#include "cipher/SecureWipe.h"
#include "cli/CliCommandFrame.h"
#include "cli/CliInput.h"
#include "cli/KeyInput.h"
#include "payment/BlockCipher.h"
#include "payment/BlockModes.h"
#include "payment/Padding.h"

namespace keymint {

namespace {

// Enciphers or deciphers one piece of test data and prints the result. RunCipher picks the
// direction and hands the remaining arguments to Run, which has ReadRequest collect mode, padding,
// key, IV and data into a CipherRequest before a cipher is built. Encryption pads and then
// enciphers; decryption deciphers and then strips the padding. A step that cannot go on reports
// the problem, sets the exit status and returns false, so nothing reaches standard output unless
// the whole run succeeds. Strings that hold the key, plaintext or result are wiped on every way
// out.
const char kCipherUsage[] =
    "Usage: keymint-cli cipher encrypt|decrypt --mode ecb|cbc [OPTION]... KEY [DATA]\n"
    "Enciphers or deciphers DATA with DES, Triple-DES or AES in ECB or CBC mode\n"
    "and prints the result, as \"openssl enc -K KEY -iv IV\" does. DATA is hex\n"
    "text unless --text is given.\n"
    "  --mode MODE             ecb or cbc; no default\n"
    "  --key-type TYPE         des (8 bytes), tdes (16 or 24: K1 K2 with K3 = K1,\n"
    "                          or K1 K2 K3) or aes (16, 24 or 32); by default the\n"
    "                          key's length gives it: 8 des, 16 and 24 tdes, 32 aes\n"
    "  --iv HEX                the CBC initialisation vector, one block (8 bytes,\n"
    "                          16 for AES); default zeros; refused in ECB\n"
    "  --padding PADDING       none (default): DATA must be whole blocks;\n"
    "                          zeros: 00 bytes to a whole block (they stay on\n"
    "                          decryption, as they cannot be told from data);\n"
    "                          iso7816: 80 then 00 bytes, always added (ISO/IEC\n"
    "                          9797-1 method 2); pkcs7: N bytes of value N, always\n"
    "                          added. On decryption iso7816 and pkcs7 padding is\n"
    "                          checked and removed\n"
    "  --text                  DATA is taken byte for byte, not as hex text\n"
    "  --format FORMAT         spaced (default), hex, base64 or raw\n"
    "  --key-file FILE, --key-env NAME\n"
    "                          read the key from a file or an environment variable\n"
    "  --expect-kcv HEX        run only when KEY's key check value begins with HEX\n"
    "  --kcv-method METHOD     zeros or cmac: the method of --expect-kcv (default\n"
    "                          zeros, cmac for AES)\n"
    "  --lenient               read hex text as the window does\n"
    "Without DATA, or with \"-\", it is all of standard input, at most 4 MiB.\n"
    "Exit status: 0 done; 1 a key, IV or DATA of the wrong length or malformed;\n"
    "2 wrong usage; 3 decryption found a malformed padding (nothing is printed).\n";

// Only what this command adds itself; --key-type, --format, --lenient and the key options come
// from the frame through CipherShape's fields. This must stay above kEncryptShape and
// kDecryptShape, as CipherShape copies the list while those are initialised at start-up, in the
// order they stand here.
const std::vector<KnownOption> kCipherOptions = {
    {"--mode", true}, {"--iv", true}, {"--padding", true}, {"--text", false}};
// Used only to report a missing or unknown direction, when neither full shape applies yet; no
// arguments are parsed with it.
const CommandShape kCipherShape{.name = "cipher", .usage = kCipherUsage};
// Both directions take the same arguments.
CommandShape CipherShape(const char* name) {
    // maxPositionals counts DATA alone. The frame adds one for KEY, so "KEY DATA" fits, while with
    // --key-file or --key-env a single positional is left and it is DATA.
    return {.name = name,
            .usage = kCipherUsage,
            .options = kCipherOptions,
            .maxPositionals = 1,
            .key = KeyPlace::Positional,
            .keyType = true,
            .readsText = true,
            .printsBytes = true};
}
const CommandShape kEncryptShape = CipherShape("cipher encrypt");
const CommandShape kDecryptShape = CipherShape("cipher decrypt");

// Test data, not files: a bound on what standard input may bring.
constexpr std::size_t kMaxDataText = 4 * 1024 * 1024;

// Everything a run needs, read and checked; wiped when it dies.
struct CipherRequest {
    bool cbc = false;
    Padding padding = Padding::None;
    // One cipher block long once ReadRequest has succeeded: zeros unless --iv gave it. In ECB it
    // is filled too, but Run does not use it.
    std::string iv;
    std::string key;
    KeyType type = KeyType::Des;
    std::string data;
    // Run returns from several places, and the destructor covers them all, including a failure
    // after the key has been read.
    ~CipherRequest() {
        SecureWipe(key);
        SecureWipe(data);
    }
};

// The options that need no key: mode, padding, and whether an IV may come.
bool ReadModeAndPadding(const CommandShape& shape, const ParsedArguments& parsed, CliStreams& io,
                        CipherRequest& request, int& exitCode) {
    const auto mode = parsed.values.find("--mode");
    // A missing mode is refused just like a wrong one, so nobody gets a mode they did not ask for.
    if (mode == parsed.values.end() || (mode->second != "ecb" && mode->second != "cbc")) {
        exitCode = UsageError(io, shape, "--mode takes ecb or cbc");
        return false;
    }
    request.cbc = mode->second == "cbc";
    // An IV in ECB would have no effect on the result, so it is refused rather than silently
    // ignored.
    if (!request.cbc && parsed.values.count("--iv")) {
        exitCode = UsageError(io, shape, "--iv: ECB takes no IV");
        return false;
    }
    const auto padding = parsed.values.find("--padding");
    // PaddingFromName writes the choice into the request; without the option the field keeps
    // Padding::None.
    if (padding != parsed.values.end() && !PaddingFromName(padding->second, request.padding)) {
        exitCode = UsageError(io, shape, "--padding takes none, zeros, iso7816 or pkcs7");
        return false;
    }
    return true;
}

bool ReadRequest(const CommandShape& shape, const std::vector<std::string>& args, CliStreams& io,
                 ParsedArguments& parsed, CipherRequest& request, int& exitCode) {
    // False here also covers --help, with exitCode already kExitOk. The options are checked before
    // any key or data is read, so wrong usage is reported first.
    if (!PrepareCommand(shape, args, io, parsed, exitCode)) return false;
    if (!ReadModeAndPadding(shape, parsed, io, request, exitCode)) return false;
    // KEY is still the first positional until ReadTypedKey takes it.
    const std::size_t textIndex = parsed.Has("--key-file") || parsed.Has("--key-env") ? 0 : 1;
    // One stream cannot be read twice, so this is settled before ReadTypedKey consumes any input.
    // In "- -" the first positional is KEY and the second, at textIndex 1, is DATA.
    if (KeyReadsStandardInput(shape, parsed) && ReadsStandardInput(parsed.positionals, textIndex)) {
        exitCode = UsageError(io, shape, "standard input cannot give both the key and the data");
        return false;
    }
    if (!ReadTypedKey(shape, parsed, io, request.key, request.type, exitCode)) return false;
    // The block size depends on the key's type, which may come from the key's length, so the IV
    // can be sized and checked only after the key is read.
    const std::size_t block = CipherBlockSize(request.type);

    std::string problem;
    request.iv.assign(block, '\0');
    if (parsed.values.count("--iv")) {
        if (!ReadHexText(parsed.values.at("--iv"), ReadingOf(parsed), request.iv, problem)) {
            exitCode = Failure(io, shape.name, "--iv: " + problem);
            return false;
        }
        // CBC mixes the IV into the first block, so the lengths must agree. By the usage's
        // defaults a 16-byte key without --key-type is Triple-DES, so a 16-byte IV fails against
        // its 8-byte block until --key-type aes is given.
        if (request.iv.size() != block) {
            exitCode =
                Failure(io, shape.name,
                        "--iv: " + ByteCount(request.iv.size()) +
                            ", an IV is one block: " + std::to_string(block) +
                            (request.type == KeyType::Aes ? " bytes for AES"
                                                          : " bytes for DES and Triple-DES"));
            return false;
        }
    }

    std::string text;
    // Set up before the text is read, so the failure returns below wipe it as well.
    WipeOnExit wipeText(text);
    // Index 0 whichever way the key came: ReadTypedKey has taken a positional KEY out of the list
    // by now.
    if (!TextArgument(parsed.positionals, 0, io, kMaxDataText, text)) {
        exitCode =
            Failure(io, shape.name,
                    "data: more than " + std::to_string(kMaxDataText) + " bytes on standard input");
        return false;
    }
    // With --text the argument 3132 is four bytes, 33 31 33 32; without it, it is hex for the two
    // bytes 31 32.
    if (parsed.flags.count("--text")) {
        request.data = text;
    } else if (!ReadHexText(text, ReadingOf(parsed), request.data, problem)) {
        exitCode = Failure(io, shape.name, "data: " + problem);
        return false;
    }
    return true;
}

// The data must be whole blocks where no padding makes it so.
bool CheckWholeBlocks(const CommandShape& shape, const std::string& data, std::size_t block,
                      const std::string& why, CliStreams& io, int& exitCode) {
    // Empty data passes, being zero whole blocks. With 8-byte blocks 13 bytes leave a remainder of
    // 5 and are refused. The caller's why ends the message.
    if (data.size() % block == 0) return true;
    exitCode = Failure(io, shape.name,
                       "data: " + ByteCount(data.size()) + ", not whole " + std::to_string(block) +
                           "-byte blocks" + why);
    return false;
}

int Run(const CommandShape& shape, bool encrypt, const std::vector<std::string>& args,
        CliStreams& io) {
    ParsedArguments parsed;
    CipherRequest request;
    int exitCode = kExitOk;
    // Not always a failure: after --help the status returned here is kExitOk.
    if (!ReadRequest(shape, args, io, parsed, request, exitCode)) return exitCode;
    auto cipher = MakeBlockCipher(request.type, request.key);  // the length fits the type
    const std::size_t block = cipher->BlockSize();

    std::string result;
    WipeOnExit wipeResult(result);
    if (encrypt) {
        // By the usage's rules, 13 bytes with pkcs7 and 8-byte blocks gain three bytes of value 03
        // and make 16, while 16 bytes gain a full block of 08 and make 24.
        std::string padded = Pad(request.padding, request.data, block);
        WipeOnExit wipePadded(padded);
        // Checked after padding, since a padding makes up whole blocks; only with none can the
        // data's own length fail here, hence the hint in the message.
        if (!CheckWholeBlocks(shape, padded, block, " (--padding none)", io, exitCode))
            return exitCode;
        result =
            request.cbc ? EncryptCbc(*cipher, request.iv, padded) : EncryptEcb(*cipher, padded);
    } else {
        // Ciphertext must be whole blocks whatever the padding, as padding is removed only after
        // deciphering.
        if (!CheckWholeBlocks(shape, request.data, block, "", io, exitCode)) return exitCode;
        std::string plain = request.cbc ? DecryptCbc(*cipher, request.iv, request.data)
                                        : DecryptEcb(*cipher, request.data);
        WipeOnExit wipePlain(plain);
        std::string problem;
        // A wrong key mostly shows up here, as garbage that does not end in valid padding. With
        // none or zeros there is no such check, so a wrong key can print garbage with status 0.
        if (!Unpad(request.padding, plain, block, result, problem)) {
            io.err << "keymint-cli " << shape.name << ": padding: " << problem
                   << " (wrong key, IV, mode or padding?)\n";
            // A status of its own lets a script tell bad padding from the malformed input that
            // Failure reports.
            return kExitPadding;
        }
    }
    ByteWriter writer(io.out, FormatOf(parsed, ByteFormat::Spaced));
    writer.Write(result);
    writer.Finish();
    return kExitOk;
}

}  // namespace

int RunCipher(const std::vector<std::string>& args, CliStreams& io) {
    // With no arguments begin() + 1 would step past the end, so both ends are end() and rest is
    // empty.
    std::vector<std::string> rest(args.empty() ? args.end() : args.begin() + 1, args.end());
    WipeOnExit wipeRest(rest);  // the arguments may hold a key or a PIN
    if (!args.empty() && args[0] == "encrypt") return Run(kEncryptShape, true, rest, io);
    if (!args.empty() && args[0] == "decrypt") return Run(kDecryptShape, false, rest, io);
    // Help asked for before a direction; "cipher encrypt --help" is answered by PrepareCommand
    // instead.
    if (!args.empty() && (args[0] == "--help" || args[0] == "-h")) {
        io.out << kCipherUsage;
        return kExitOk;
    }
    return UsageError(io, kCipherShape, "the first argument is encrypt or decrypt");
}

// A const at namespace scope is private to its unit by default; the extern declaration in the
// header is what lets other units link to this one.
const CliCommand kCipherCommand{
    .name = "cipher",
    .synopsis = "cipher encrypt|decrypt",
    .summary = "DES, Triple-DES or AES in ECB or CBC, with a padding of choice",
    .usage = kCipherUsage,
    .run = RunCipher,
};

}  // namespace keymint
