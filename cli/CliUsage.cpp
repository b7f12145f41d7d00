// SPDX-License-Identifier: Apache-2.0
#include "cli/CliUsage.h"

#include "KeymintVersion.h"
#include "cli/CliCommands.h"

namespace keymint {

namespace {

// Laid out for readers and for help2man, which makes the manual page from
// it: a "Usage:" line, sections headed by a line ending in ":", options
// indented with their description after at least two blanks. The list of
// commands comes between the head and the tail.
const char kUsageHead[] =
    "Usage: keymint-cli COMMAND [OPTION]... [ARGUMENT]...\n"
    "  or:  keymint-cli -h|--help|-V|--version\n"
    "Keys, ep2 Triple-DES messages and text conversions of the Keymint window\n"
    "for scripts, with key check values and single-DES file encryption.\n"
    "\n"
    "Commands:\n";

// Follows the last command's entry directly, so it relies on that entry ending its own line. The
// figures here are typed by hand and must be changed together with the constants they mirror: 64
// KiB is kConversionPiece, 16 KiB is kMaxMessageText, 4 KiB is kMaxKeyText, and the exit statuses
// 0 to 4 are the values of CliExit.
const char kUsageTail[] =
    "\"keymint-cli COMMAND --help\" describes one command and its options.\n"
    "\n"
    "Options:\n"
    "  -h, --help              print this help, or a command's help, and exit\n"
    "  -V, --version           print the version and exit\n"
    "Options that the commands share (each command's help says which it takes):\n"
    "  --key-file FILE         read the key, as hex text, from FILE (\"-\": stdin)\n"
    "  --key-env NAME          read the key, as hex text, from variable NAME\n"
    "  --expect-kcv HEX        refuse to run unless the key check value of the key\n"
    "                          begins with these 1 to 8 bytes (1 to 16 for AES)\n"
    "  --kcv-method METHOD     how key check values are computed: zeros (one zero\n"
    "                          block enciphered; the default for DES and\n"
    "                          Triple-DES) or cmac (the CMAC of one zero block;\n"
    "                          the default for AES)\n"
    "  --key-type TYPE         des, tdes or aes, for the commands that take a key\n"
    "                          of any type (kcv, mac, key-parts, cipher, key\n"
    "                          generate); without it 8 bytes are DES, 16 and 24\n"
    "                          Triple-DES, 32 AES\n"
    "  --lenient               read hex and Base64 text as the window does\n"
    "  --format FORMAT         print bytes as spaced (\"AB CD\", the default for hex\n"
    "                          output), hex (\"ABCD\"), base64 or raw\n"
    "  -q, --quiet             print no warnings\n"
    "\n"
    "Keys:\n"
    "  A key given as KEY (or as des-file's --key) is visible to every user of the\n"
    "  machine in the process list. --key-file, --key-env and a KEY of \"-\" (read\n"
    "  from standard input) keep it out of the process list. The key must have\n"
    "  exactly the length its command needs; copies of it are wiped before the\n"
    "  command ends. No message ever repeats a key.\n"
    "\n"
    "Reading text:\n"
    "  Hex text is read strictly: pairs of hex digits in either case; blanks, tabs,\n"
    "  line breaks, \":\" and \"-\" may stand between pairs. Base64 text is RFC 4648\n"
    "  with its \"=\" padding; blanks and line breaks may stand between characters.\n"
    "  Anything else is an error that names the character and its place. With\n"
    "  --lenient the window's reading applies instead: every pair of adjacent hex\n"
    "  digits is taken and everything else skipped; Base64 skips foreign\n"
    "  characters and decodes up to its first fault, which is reported.\n"
    "  A text argument that is missing or \"-\" is read from standard input, byte\n"
    "  for byte. The conversions read it in pieces of 64 KiB, so any length is\n"
    "  fine; when strict reading finds a fault in a later piece, the output of the\n"
    "  earlier pieces stays written, as with \"base64 -d\", and no line end follows.\n"
    "  encrypt, decrypt, variants and kcv stop reading standard input past 16 KiB\n"
    "  (4 KiB for a key) and report it as too long.\n"
    "\n"
    "Exit status:\n"
    "  0  success\n"
    "  1  failure: malformed text, key, IV or value; a key of the wrong length; a\n"
    "     key check value that does not match; an ep2 error (\"Error N\"); a\n"
    "     Base64 fault; a file error. Nothing is printed on standard output,\n"
    "     except what a conversion wrote before the fault. Also: diagnose found\n"
    "     no match; key-parts parity found bytes with even parity.\n"
    "  2  wrong usage; the usage is printed on standard error\n"
    "  3  decrypt --strict-padding: the decrypted bytes are not \"$80\"-padded;\n"
    "     cipher decrypt: the iso7816 or pkcs7 padding is malformed\n"
    "  4  a cryptographic check failed: key-block unwrap, the MAC does not verify\n"
    "     (not the block's KBPK, or an altered block); emv arqc --verify, the\n"
    "     ARQC does not verify; emv script-mac --verify, the script MAC does not\n"
    "     verify; emv oda, a step of offline data authentication failed (a\n"
    "     certificate or signature); emv ca-keys, a CA key's checksum does not\n"
    "     match; card --verify, the CVV, PVV, offset, PIN or CVC3 does not\n"
    "     verify\n";

// Where a command's summary begins; a longer synopsis stands on a line of
// its own.
constexpr std::size_t kSummaryColumn = 28;

// "  variants KEY              the five ep2 session key variants ..."
std::string ListingOf(const CliCommand& command) {
    // The synopsis and the summary must both be non-null, NUL-terminated strings: one is appended
    // as a C string, the other walked up to its NUL.
    std::string text = std::string("  ") + command.synopsis;
    // The 2 keeps at least two blanks between synopsis and summary, the gap help2man needs to tell
    // them apart. With the two-blank indent, a synopsis of up to 24 characters fits:
    // "hex-to-base64 [HEX]" has 19, makes 21 with the indent, and is padded with 7 blanks to
    // column 28. One of 25 would leave a single blank, so its summary moves to the next line. The
    // test also keeps resize from ever cutting a synopsis short, since it runs only on text
    // shorter than the column.
    if (text.size() + 2 <= kSummaryColumn)
        text.resize(kSummaryColumn, ' ');
    else
        text += "\n" + std::string(kSummaryColumn, ' ');
    // Copied character by character so that a summary may span lines: each "\n" in it is followed
    // by 28 blanks, which lines the continuation up under the first line whether or not the
    // synopsis had a line of its own.
    for (const char* c = command.summary; *c != '\0'; ++c) {
        text += *c;
        if (*c == '\n') text.append(kSummaryColumn, ' ');
    }
    // The entry's line end is added here, so a summary should not bring one: a trailing "\n" would
    // leave a line of blanks in the list.
    return text + "\n";
}

}  // namespace

// Built anew on each call from the table behind CliCommands(), so a command added there is listed
// without a change here, in table order. Call it only after static initialisation:
// kDesFileCommand, for one, takes its usage from a function call, so its members may still be null
// before that. RunCli prints the result on standard output for --help, and on standard error when
// the command is missing or unknown.
std::string ProgramUsage() {
    // The head ends with the "Commands:" line and its line end, so the first entry starts on a
    // fresh line.
    std::string usage = kUsageHead;
    for (const CliCommand* command : CliCommands()) usage += ListingOf(*command);
    return usage + kUsageTail;
}

// Carries no line end; RunCli adds it when printing.
std::string VersionLine() { return std::string("keymint-cli ") + kVersion; }

}  // namespace keymint
