// SPDX-License-Identifier: Apache-2.0
#include "cli/KeyBlockFrame.h"

#include "cli/CliInput.h"
#include "codecs/UTHHexUtilities.h"
#include "payment/keyblock/KeyBlock.h"

namespace keymint {

// This is text alone: the options that are accepted come from lists such as KbpkOptions, so a
// changed option has to be changed in both places. The lengths, defaults and exit statuses named
// here are likewise kept in step by hand; status 4 is the kExitCheckFailed of unwrap.
const char kKeyBlockUsage[] =
    "Usage: keymint-cli key-block inspect [OPTION]... [BLOCK|-]\n"
    "  or:  keymint-cli key-block unwrap (--kbpk HEX | --kbpk-file FILE | --kbpk-env NAME)\n"
    "                                    [OPTION]... [BLOCK|-]\n"
    "  or:  keymint-cli key-block wrap --version A|B|C|D --usage P0 --algorithm T --mode E\n"
    "                                  [--key-version 00] [--exportability E]\n"
    "                                  [--opt ID=VALUE]... [--kc] [--kp]\n"
    "                                  [--mask-length BYTES] (--kbpk HEX | ...) KEY\n"
    "Key blocks of ANSI X9.143 (TR-31), versions A and C (variant binding,\n"
    "Triple-DES), B (derivation binding, Triple-DES) and D (derivation binding,\n"
    "AES). inspect shows a block's header field by field in words, its optional\n"
    "blocks and lengths, and checks its form; it needs no key. unwrap checks the\n"
    "block's MAC under the key block protection key (KBPK), then prints the same\n"
    "and the key with its check value. wrap makes a block of KEY under the KBPK.\n"
    "  --kbpk HEX              the KBPK as hex (visible in the process list)\n"
    "  --kbpk-file FILE, --kbpk-env NAME\n"
    "                          read the KBPK from a file or an environment variable\n"
    "  --expect-kcv HEX        run only when the KBPK's check value begins with HEX:\n"
    "                          zeros method (3 bytes) for A, B, C; CMAC (5) for D\n"
    "  --json                  print one JSON object: the whole header, the lengths,\n"
    "                          and the key and its check value (unwrap) or the\n"
    "                          block (wrap)\n"
    "  --format FORMAT         unwrap: the key as spaced (default), hex, base64, or\n"
    "                          raw: the key's bytes alone, nothing else\n"
    "  -q, --quiet             print no warnings\n"
    "wrap:\n"
    "  --version V             A, B, C or D\n"
    "  --usage CODE            key usage: P0 PIN, K0 key encryption, B0 BDK, ...\n"
    "  --algorithm CODE        T Triple-DES, A AES, D DES, H HMAC, ...\n"
    "  --mode CODE             mode of use: E encrypt, D decrypt, B both, N none, ...\n"
    "  --key-version VV        two characters (default 00: no version)\n"
    "  --exportability CODE    E trusted key (default), N none, S sensitive\n"
    "  --opt ID=VALUE          an optional block (KS=..., LB=..., TS=...); repeat it\n"
    "                          for more, in the order they are to stand\n"
    "  --kc                    add a KC block: KEY's check value (T, D, A keys)\n"
    "  --kp                    add a KP block: the KBPK's check value\n"
    "  --mask-length BYTES     pad the key data as for a key of BYTES bytes, so that\n"
    "                          the block does not show the key's length; the\n"
    "                          default is the algorithm's longest key (T 24, D 8,\n"
    "                          A 32 bytes), BYTES equal to KEY's length hides none\n"
    "  --key-file FILE, --key-env NAME\n"
    "                          read KEY from a file or an environment variable\n"
    "A PB block is added when the header must reach whole cipher blocks; the\n"
    "padding of the key data comes from the system's random generator.\n"
    "The version fixes the KBPK's algorithm: A and C take a DES or Triple-DES\n"
    "KBPK of 8, 16 or 24 bytes, B a Triple-DES KBPK of 16 or 24, D an AES KBPK of\n"
    "16, 24 or 32. Keys and KBPKs are strict hex text. BLOCK missing or \"-\" is\n"
    "read from standard input (one line). No message ever shows a key byte.\n"
    "Exit status:\n"
    "  0  success\n"
    "  1  bad input: a malformed block (each fault named), key, KBPK or value; a\n"
    "     KBPK that does not fit the version; a KCV that does not match\n"
    "  2  wrong usage\n"
    "  4  unwrap: the MAC does not verify: not the block's KBPK, or an altered\n"
    "     block\n";

// A function rather than a global: the subcommands' shapes, globals of
// other files, are made from it, and the order in which the globals of two
// files are made is not fixed (the Windows build made the shapes first, and
// key-block wrap knew no --kbpk).
const std::vector<KnownOption>& KbpkOptions() {
    // Made at the first call, so it is ready even when a global of another file asks for it before
    // main. It lives until the program ends, and the reference stays valid.
    static const std::vector<KnownOption> options = {
        {"--kbpk", true}, {"--kbpk-file", true}, {"--kbpk-env", true}};
    return options;
}

namespace {

// Both steps of taking a KBPK start from these names: ReadKbpk without --expect-kcv, CheckKbpkKcv
// with it.
const KeyOptions kKbpkNames{"--kbpk", "--kbpk-file", "--kbpk-env", "--expect-kcv", "KBPK"};

// A block is one line of at most 9999 characters; room for its line end.
constexpr std::size_t kMaxBlockText = kKeyBlockMaxLength + 2;

// These are the lengths of all versions together, since the KBPK can be read before the block's
// version is known. Whether a length fits the version is a separate question: 8 bytes fit only A
// and C, 32 only D.
const KeyLengths kKbpkLengths{{8, 16, 24, 32}, "a KBPK has 8, 16, 24 or 32 bytes"};

}  // namespace

// The first list is taken by value and extended, so the caller's own list is unchanged. The
// options of a come before those of b, and a name in both stays twice.
std::vector<KnownOption> Joined(std::vector<KnownOption> a, const std::vector<KnownOption>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

bool ReadBlockText(const CommandShape& shape, const ParsedArguments& parsed, CliStreams& io,
                   std::string& block, int& exitCode) {
    // The limit is 9999 characters and 2 for a line end, 10001 in all. Text beyond it ends in a
    // failure that names the 9999; exitCode is set only on that path, so a caller reads it only
    // after false.
    if (!TextArgument(parsed.positionals, 0, io, kMaxBlockText, block)) {
        exitCode = Failure(io, shape.name,
                           "block: more than " + std::to_string(kKeyBlockMaxLength) +
                               " characters on standard input, longer than any key block");
        return false;
    }
    // Only standard input brings a line end with it; a BLOCK given as an argument is kept exactly
    // as typed. The block's form is not looked at here.
    if (ReadsStandardInput(parsed.positionals, 0)) DropLineEnd(block);
    return true;
}

bool ReadKbpk(const CommandShape& shape, ParsedArguments& parsed, CliStreams& io, std::string& kbpk,
              int& exitCode) {
    // The positional argument of these subcommands is the BLOCK or, for wrap, the KEY. In the
    // copied shape the key's place is an option, so that the KBPK is sought under its own options
    // and that argument is not taken for it. The caller's shape stays as it was.
    CommandShape kbpkShape = shape;
    kbpkShape.key = KeyPlace::Option;
    KeyOptions names = kKbpkNames;
    // names is a copy, so kKbpkNames keeps its --expect-kcv for the later check. A caller that
    // leaves CheckKbpkKcv out would therefore pass over a --expect-kcv the user gave.
    names.expectKcv = nullptr;  // by the version's method, once the block is read: CheckKbpkKcv
    return ReadKey(kbpkShape, parsed, kKbpkLengths, io, kbpk, exitCode, names);
}

// Runs after ReadKbpk, once the version is known, and before the KBPK is used, as --expect-kcv
// promises to run only on a match.
bool CheckKbpkKcv(const CommandShape& shape, const ParsedArguments& parsed, char version,
                  const std::string& kbpk, CliStreams& io, int& exitCode) {
    // The version settles the cipher and the cipher the check value: D means AES and so CMAC with
    // 5 bytes, while A, B and C mean Triple-DES and the zeros method with 3. A KBPK of 16 bytes
    // fits all four versions, so its length alone could not decide this.
    KeyType type = KeyType::Tdes;
    KeyBlockKbpkType(version, kbpk.size(), type);
    return CheckExpectedKcv(shape, parsed, kKbpkNames, kbpk, type, DefaultKcvMethod(type), io,
                            exitCode);
}

bool KbpkReadsStandardInput(const CommandShape& shape, const ParsedArguments& parsed) {
    // The shape is changed as in ReadKbpk, so that the answer is about the KBPK: with the caller's
    // own shape a "-" given for the KEY or BLOCK could be counted as the KBPK's. The two functions
    // must keep the same key place, or the answer would not fit what ReadKbpk then does.
    CommandShape kbpkShape = shape;
    kbpkShape.key = KeyPlace::Option;
    return KeyReadsStandardInput(kbpkShape, parsed, kKbpkNames);
}

}  // namespace keymint
