// SPDX-License-Identifier: Apache-2.0
#include "cli/CliUsage.h"

#include <map>

#include "KeymintVersion.h"
#include "cli/DiagnoseCommand.h"
#include "cli/KeyBlockCommand.h"
#include "cli/KeyPartsCommand.h"
#include "cli/MacCommand.h"
#include "cli/PinBlockCommand.h"

namespace keymint {

namespace {

// Laid out for readers and for help2man, which makes the manual page from
// it: a "Usage:" line, sections headed by a line ending in ":", options
// indented with their description after at least two blanks.
const char kProgramUsage[] =
    "Usage: keymint-cli COMMAND [OPTION]... [ARGUMENT]...\n"
    "  or:  keymint-cli -h|--help|-V|--version\n"
    "Keys, ep2 Triple-DES messages and text conversions of the Keymint window\n"
    "for scripts, with key check values and single-DES file encryption.\n"
    "\n"
    "Commands:\n"
    "  variants KEY              the five ep2 session key variants of a 16-byte key\n"
    "  kcv KEY                   the key check value of an 8- or 16-byte key\n"
    "  encrypt KEY [MESSAGE]     two-key Triple-DES, CBC, zero IV, \"$80\" padding\n"
    "  decrypt KEY [CIPHERHEX]   the message of a cipher text made by encrypt\n"
    "  hex-to-base64 [HEX]       Base64 text of the bytes of hex text\n"
    "  base64-to-hex [TEXT]      the bytes of Base64 text as hex\n"
    "  ascii-to-hex [TEXT]       the bytes of a text as hex\n"
    "  hex-to-ascii [HEX]        the bytes of hex text, raw\n"
    "  des-file encrypt|decrypt --mode ecb|cbc|cfb [OPTION]... INPUT OUTPUT\n"
    "                            single DES over a file, for legacy data only\n"
    "  mac KEY [MESSAGE]         ISO/IEC 9797-1 MAC: algorithm 1, or 3 (retail MAC)\n"
    "  pin-block build|open      ISO 9564-1 PIN blocks, formats 0, 1 and 3\n"
    "  key-parts combine|parity|adjust\n"
    "                            XOR of key components; odd parity checked or set\n"
    "  key-block inspect|unwrap|wrap\n"
    "                            key blocks (ANSI X9.143, TR-31), versions A to D\n"
    "  diagnose KEY ...          which key use and padding made a peer's cipher\n"
    "                            text or MAC\n"
    "  self-test                 DES, Triple-DES, a variant, a KCV and Base64 known answers\n"
    "\"keymint-cli COMMAND --help\" describes one command and its options.\n"
    "\n"
    "Options:\n"
    "  -h, --help              print this help, or a command's help, and exit\n"
    "  -V, --version           print the version and exit\n"
    "Options that the commands share (each command's help says which it takes):\n"
    "  --key-file FILE         read the key, as hex text, from FILE (\"-\": stdin)\n"
    "  --key-env NAME          read the key, as hex text, from variable NAME\n"
    "  --expect-kcv HEX        refuse to run unless the key check value of the key\n"
    "                          begins with these 1 to 8 bytes\n"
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
    "  3  decrypt --strict-padding: the decrypted bytes are not \"$80\"-padded\n"
    "  4  key-block unwrap: the MAC does not verify (not the block's KBPK, or an\n"
    "     altered block)\n";

const std::map<std::string, std::string>& CommandUsages() {
    static const std::map<std::string, std::string> usages = {
        {"variants",
         "Usage: keymint-cli variants [OPTION]... KEY\n"
         "Prints the five ep2 session key variants of a 16-byte KEY, one per line:\n"
         "\"TC: ...\", \"MAC Send: ...\", \"MAC Receive: ...\", \"Encryption: ...\", \"PIN: "
         "...\".\n"
         "  --kcv                   add each variant's key check value: \"(KCV XX XX XX)\"\n"
         "  --json                  print one JSON object: {\"variants\": [{\"name\", \"use\",\n"
         "                          \"key\" and with --kcv \"kcv\"}, ...]}\n"
         "  --format FORMAT         spaced (default), hex, base64, or raw (the 80 bytes of\n"
         "                          the five variants one after another, no labels)\n"
         "  --key-file FILE, --key-env NAME\n"
         "                          read the key from a file or an environment variable\n"
         "  --expect-kcv HEX        run only when KEY's key check value begins with HEX\n"
         "  --lenient               read hex text as the window does\n"
         "  -q, --quiet             print no warnings\n"
         "A key that is not 16 bytes long is an error (exit status 1).\n"},
        {"kcv",
         "Usage: keymint-cli kcv [OPTION]... KEY\n"
         "Prints the key check value: the first bytes of eight zero bytes encrypted\n"
         "under KEY, with DES for an 8-byte key and two-key Triple-DES for a 16-byte\n"
         "key. Any other length is an error (exit status 1).\n"
         "  --length N              the number of bytes, 1 to 8 (default 3)\n"
         "  --expect HEX            compare with HEX (1 to 8 bytes, its length the\n"
         "                          default for --length); on a difference print\n"
         "                          \"KCV mismatch: expected .., computed ..\", exit 1\n"
         "  --json                  print one JSON object: \"key_bytes\", \"kcv\", \"length\"\n"
         "  --format FORMAT         spaced (default), hex, base64 or raw\n"
         "  --key-file FILE, --key-env NAME\n"
         "                          read the key from a file or an environment variable\n"
         "  --expect-kcv HEX        run only when KEY's key check value begins with HEX\n"
         "  --lenient               read hex text as the window does\n"},
        {"encrypt",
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
         "longer than 248 bytes is \"Error 7\" (exit status 1).\n"},
        {"decrypt",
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
         "exit with status 1.\n"},
        {"hex-to-base64",
         "Usage: keymint-cli hex-to-base64 [OPTION]... [HEX]\n"
         "Prints the Base64 text of the bytes of HEX (or of standard input).\n"
         "  --lenient               read hex text as the window does\n"
         "  --format FORMAT         base64 (default), spaced, hex or raw\n"},
        {"base64-to-hex",
         "Usage: keymint-cli base64-to-hex [OPTION]... [TEXT]\n"
         "Prints the bytes of Base64 TEXT (or of standard input) as hex.\n"
         "  --lenient               read Base64 as the window does: characters outside\n"
         "                          the alphabet are skipped; on a fault the bytes\n"
         "                          decoded before it are printed, the fault is named\n"
         "                          on standard error and the exit status is 1. Read\n"
         "                          from a pipe, the text is kept in a temporary file\n"
         "                          meanwhile: its length decides before any output.\n"
         "  --format FORMAT         spaced (default), hex, base64 or raw\n"},
        {"ascii-to-hex",
         "Usage: keymint-cli ascii-to-hex [OPTION]... [TEXT]\n"
         "Prints the bytes of TEXT (or of standard input, byte for byte) as hex.\n"
         "  --format FORMAT         spaced (default), hex, base64 or raw\n"},
        {"hex-to-ascii",
         "Usage: keymint-cli hex-to-ascii [OPTION]... [HEX]\n"
         "Writes the bytes of HEX (or of standard input) raw, with no line end added.\n"
         "  --lenient               read hex text as the window does\n"
         "  --format FORMAT         raw (default), spaced, hex or base64\n"},
        {"des-file",
         "Usage: keymint-cli des-file encrypt|decrypt --mode ecb|cbc|cfb --key HEX\n"
         "                            [--iv HEX] [OPTION]... INPUT OUTPUT\n"
         "Encrypts or decrypts the file INPUT into OUTPUT with single DES under an\n"
         "8-byte key. Single DES is for legacy data only; a warning says so.\n"
         "  --mode MODE             ecb, cbc or cfb (64-bit feedback)\n"
         "  --key HEX               the 8-byte key as hex (visible in the process list)\n"
         "  --key-file FILE, --key-env NAME\n"
         "                          read the key from a file or an environment variable\n"
         "  --expect-kcv HEX        run only when the key's key check value begins\n"
         "                          with HEX\n"
         "  --iv HEX                the 8-byte initialisation vector as hex (cbc and\n"
         "                          cfb). When encrypting without it, one is generated\n"
         "                          and printed to standard error as \"IV: ...\";\n"
         "                          decrypting in cbc or cfb needs it.\n"
         "  --max-bytes N           stop with status 1 once INPUT is longer than N\n"
         "                          bytes, for an input that may never end; without it\n"
         "                          INPUT is read to its end\n"
         "  --lenient               read the key and IV as the window reads hex\n"
         "  -q, --quiet             no single-DES warning\n"
         "INPUT \"-\" is standard input, OUTPUT \"-\" standard output.\n"
         "The output has no header. In ecb and cbc it is the input zero-filled to a\n"
         "whole number of 8-byte blocks, so decrypting gives those zero bytes back;\n"
         "in cfb it has the input's length. A regular OUTPUT, or a new one, is\n"
         "written to a temporary file next to it and only replaced when the run\n"
         "succeeds, keeping its mode and owner (a new OUTPUT gets mode 0600); a\n"
         "symbolic link is written through to its target. Any other OUTPUT (a\n"
         "device, a FIFO, standard output) is written directly, and what was\n"
         "written before a failure stays. OUTPUT must not be INPUT.\n"},
        {"mac", kMacUsage},
        {"pin-block", kPinBlockUsage},
        {"pin-block build", kPinBlockUsage},
        {"pin-block open", kPinBlockUsage},
        {"key-parts", kKeyPartsUsage},
        {"key-parts combine", kKeyPartsUsage},
        {"key-parts parity", kKeyPartsUsage},
        {"key-parts adjust", kKeyPartsUsage},
        {"diagnose", kDiagnoseUsage},
        {"key-block", kKeyBlockUsage},
        {"key-block inspect", kKeyBlockUsage},
        {"key-block unwrap", kKeyBlockUsage},
        {"key-block wrap", kKeyBlockUsage},
    };
    return usages;
}

}  // namespace

std::string ProgramUsage() { return kProgramUsage; }

std::string CommandUsage(const std::string& command) {
    auto it = CommandUsages().find(command);
    return it == CommandUsages().end() ? ProgramUsage() : it->second;
}

std::string VersionLine() { return std::string("keymint-cli ") + kVersion; }

}  // namespace keymint
