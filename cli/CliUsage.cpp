#include "cli/CliUsage.h"

#include <map>

#include "KeymintVersion.h"

namespace keymint {

namespace {

const char kProgramUsage[] =
    "Usage: keymint-cli COMMAND [OPTIONS] [ARGUMENTS]\n"
    "\n"
    "Keys (KEY is hex text: \"0123 4567 ...\" and \"01234567...\" read alike):\n"
    "  variants KEY               the five ep2 session key variants\n"
    "  kcv KEY                    key check value of an 8- or 16-byte key\n"
    "Triple-DES messages (two-key, CBC, zero IV, \"$80\" padding):\n"
    "  encrypt KEY [MESSAGE]      print the cipher text as hex\n"
    "  decrypt KEY [CIPHERHEX]    print the message as hex (or raw with --text)\n"
    "Conversions:\n"
    "  hex-to-base64 [HEX]   base64-to-hex [TEXT]   ascii-to-hex [TEXT]   hex-to-ascii [HEX]\n"
    "Files (single DES, for legacy data only):\n"
    "  des-file encrypt|decrypt --mode ecb|cbc|cfb --key HEX [--iv HEX]\n"
    "           [--max-bytes N] INPUT OUTPUT\n"
    "\n"
    "A text argument that is missing or \"-\" is read from standard input, byte for\n"
    "byte. \"keymint-cli COMMAND --help\" describes one command; --version prints\n"
    "the version.\n"
    "Exit status: 0 success; 1 failure (\"Error N\" of an ep2 operation, a Base64\n"
    "fault, a file error, a key of the wrong length); 2 wrong usage.\n"
    "Keys given as arguments are visible to other users in the process list.\n";

const std::map<std::string, std::string>& CommandUsages() {
    static const std::map<std::string, std::string> usages = {
        {"variants",
         "Usage: keymint-cli variants KEY\n"
         "Prints the five ep2 session key variants of a 16-byte KEY, one per line:\n"
         "\"TC: ...\", \"MAC Send: ...\", \"MAC Receive: ...\", \"Encryption: ...\", \"PIN: "
         "...\".\n"
         "A key that is not 16 bytes long gives \"Error 2\" and exit status 1.\n"},
        {"kcv",
         "Usage: keymint-cli kcv KEY\n"
         "Prints the key check value \"XX XX XX\": the first three bytes of eight zero\n"
         "bytes encrypted under KEY, with DES for an 8-byte key and two-key\n"
         "Triple-DES for a 16-byte key. Any other length gives exit status 1.\n"},
        {"encrypt",
         "Usage: keymint-cli encrypt [--hex] [--use NAME] [--no-padding] KEY [MESSAGE]\n"
         "Encrypts MESSAGE with two-key Triple-DES in CBC mode from a zero IV and\n"
         "prints the cipher text as hex.\n"
         "  --hex          MESSAGE is hex text; without it, its bytes are encrypted as given\n"
         "  --use NAME     the key to use: plain (default), tc, mac-send, mac-receive,\n"
         "                 encryption or pin (a session key variant of KEY)\n"
         "  --no-padding   pad only to fill a partial block; by default 80 00 .. is\n"
         "                 always appended\n"
         "Without MESSAGE, or with \"-\", the message is all of standard input (a final\n"
         "line end included). Errors: \"Error 2\" key not 16 bytes, \"Error 7\" padded\n"
         "message longer than 248 bytes; both exit with status 1.\n"},
        {"decrypt",
         "Usage: keymint-cli decrypt [--text] [--use NAME] [--no-padding] KEY [CIPHERHEX]\n"
         "Decrypts hex cipher text made by \"encrypt\" and prints the message as hex.\n"
         "  --text         write the message bytes raw instead of hex\n"
         "  --use NAME     plain (default), tc, mac-send, mac-receive, encryption or pin\n"
         "  --no-padding   keep the padding; by default the last 80 and all after it go\n"
         "Without CIPHERHEX, or with \"-\", it is read from standard input. Errors:\n"
         "\"Error 9\" key not 16 bytes, \"Error 10\" cipher text not a multiple of 8\n"
         "bytes; both exit with status 1.\n"},
        {"hex-to-base64",
         "Usage: keymint-cli hex-to-base64 [HEX]\n"
         "Prints the Base64 text of the bytes of HEX (or of standard input).\n"},
        {"base64-to-hex",
         "Usage: keymint-cli base64-to-hex [TEXT]\n"
         "Prints the bytes of Base64 TEXT (or of standard input) as hex. Characters\n"
         "outside the Base64 alphabet are skipped. On a fault the bytes decoded\n"
         "before it are still printed, the fault is named on standard error and the\n"
         "exit status is 1.\n"},
        {"ascii-to-hex",
         "Usage: keymint-cli ascii-to-hex [TEXT]\n"
         "Prints the bytes of TEXT (or of standard input, byte for byte) as hex.\n"},
        {"hex-to-ascii",
         "Usage: keymint-cli hex-to-ascii [HEX]\n"
         "Writes the bytes of HEX (or of standard input) raw, with no line end added.\n"},
        {"des-file",
         "Usage: keymint-cli des-file encrypt|decrypt --mode ecb|cbc|cfb --key HEX\n"
         "                            [--iv HEX] [--max-bytes N] INPUT OUTPUT\n"
         "Encrypts or decrypts the file INPUT into OUTPUT with single DES under an\n"
         "8-byte key. Single DES is for legacy data only.\n"
         "  --mode   ecb, cbc or cfb (64-bit feedback)\n"
         "  --key    the 8-byte key as hex\n"
         "  --iv     the 8-byte initialisation vector as hex (cbc and cfb). When\n"
         "           encrypting without it, one is generated and printed to standard\n"
         "           error as \"IV: ...\"; decrypting in cbc or cfb needs it.\n"
         "  --max-bytes N\n"
         "           stop with status 1 once INPUT is longer than N bytes, for an\n"
         "           input that may never end; without it INPUT is read to its end.\n"
         "INPUT or OUTPUT \"-\" is standard input or standard output.\n"
         "The output has no header. In ecb and cbc it is the input zero-filled to a\n"
         "whole number of 8-byte blocks, so decrypting gives those zero bytes back;\n"
         "in cfb it has the input's length. A regular OUTPUT, or a new one, is\n"
         "written to a temporary file next to it and only replaced when the run\n"
         "succeeds, keeping its mode and owner (a new OUTPUT gets mode 0600); a\n"
         "symbolic link is written through to its target. Any other OUTPUT (a\n"
         "device, a FIFO, standard output) is written directly, and what was\n"
         "written before a failure stays. OUTPUT must not be INPUT.\n"},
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
