// SPDX-License-Identifier: Apache-2.0
#pragma once

// The key of a command, from one of three places:
//   KEY (or --key HEX)  the hex text as an argument: every user of the
//                       machine can read it in the process list; "-" reads
//                       it from standard input;
//   --key-file FILE     a file that holds the hex text ("-": standard input);
//   --key-env NAME      the environment variable NAME holds the hex text.
// The text is read as hex, strictly unless the command runs with --lenient,
// and must give exactly a length the command takes. With --expect-kcv HEX
// the key is refused unless its key check value begins with those 1 to 8
// bytes (1 to 16 for AES), so that a mistyped key stops before it is used;
// the check value is computed by --kcv-method, by default the key type's
// own method (zeros for DES and Triple-DES, cmac for AES).

#include <optional>
#include <string>
#include <vector>

#include "cli/CliCommandFrame.h"
#include "payment/BlockCipher.h"

namespace keymint {

struct KeyLengths {
    std::vector<std::size_t> allowed;
    std::string description;  // completes "key: 17 bytes, ...": "a double-length key has 16"
    // The key's type where the command fixes it; otherwise it follows from
    // the length: 8 bytes DES, 16 and 24 Triple-DES, 32 AES.
    std::optional<KeyType> type = std::nullopt;
};

extern const KeyLengths kDoubleLengthKey;       // 16 bytes
extern const KeyLengths kDesKey;                // 8 bytes
extern const KeyLengths kDesOrDoubleLengthKey;  // 8 or 16 bytes
extern const KeyLengths kTripleDesKey;          // 16 or 24 bytes
extern const KeyLengths kAesKey;                // 16, 24 or 32 bytes, AES

// The options that give one key, and the word that messages name it by.
// The command's key takes the defaults; a command with a second key (the
// KBPK of key-block) names options of its own and passes a shape whose key
// place is Option.
struct KeyOptions {
    const char* value = "--key";  // HEX; the shape's key place decides whether it is KEY
    const char* file = "--key-file";
    const char* environment = "--key-env";
    const char* expectKcv = "--expect-kcv";  // nullptr: no KCV check here
    const char* label = "key";
};

// True when the key of a prepared command comes from standard input, so
// that the command can refuse to read anything else from it.
bool KeyReadsStandardInput(const CommandShape& shape, const ParsedArguments& parsed,
                           const KeyOptions& options = {});

// Reads the key of a command prepared by PrepareCommand with shape (whose
// key place is not None). A key given as KEY is taken out of
// parsed.positionals, so that the rest are the command's own. Every copy of
// the key text is wiped; the caller wipes key (WipeOnExit).
// On failure prints one line that names the place of the key and what is
// wrong but never the key, and returns false with exitCode kExitFailure (a
// malformed or unreadable key or expected value, a wrong length, a KCV
// mismatch) or kExitUsage (the key given twice or not at all).
bool ReadKey(const CommandShape& shape, ParsedArguments& parsed, const KeyLengths& lengths,
             CliStreams& io, std::string& key, int& exitCode, const KeyOptions& options = {});

// A general key, for a command whose shape has keyType: --key-type names
// its type, or else its length gives it (8 bytes DES, 16 and 24 Triple-DES,
// 32 AES). Read, gated and reported as by ReadKey; a length that fits no
// variant of the type (or, unnamed, no type) is kExitFailure.
bool ReadTypedKey(const CommandShape& shape, ParsedArguments& parsed, CliStreams& io,
                  std::string& key, KeyType& type, int& exitCode, const KeyOptions& options = {});

// The --expect-kcv gate of every command: true when the option (options'
// expectKcv) is not given or the key's check value by method, for a key of
// the type, begins with the 1 to block-size bytes it gives. Otherwise
// prints one line naming label ("key: KCV mismatch: expected .., computed
// ..") and returns false with exitCode kExitFailure.
bool CheckExpectedKcv(const CommandShape& shape, const ParsedArguments& parsed,
                      const KeyOptions& options, const std::string& key, KeyType type,
                      KcvMethod method, CliStreams& io, int& exitCode);

// The gate in two steps, for a command that shows check values before it
// compares (key-parts combine): the expected value read and checked as
// above (empty when the option is not given), then compared with the key's.
bool ReadExpectedKcv(const CommandShape& shape, const ParsedArguments& parsed,
                     const KeyOptions& options, KeyType type, KcvMethod method, CliStreams& io,
                     std::string& expected, int& exitCode);
bool MatchExpectedKcv(const CommandShape& shape, const KeyOptions& options,
                      const std::string& expected, const std::string& key, KeyType type,
                      KcvMethod method, CliStreams& io, int& exitCode);

// True when the method applies to a key of the type; otherwise prints
// "--kcv-method cmac: CMAC takes a Triple-DES or AES key, not DES" and
// returns false with exitCode kExitFailure.
bool CheckKcvMethodFits(const CommandShape& shape, KcvMethod method, KeyType type, CliStreams& io,
                        int& exitCode);

// "08 D7 B4": the key check value of the first length bytes, for reports.
// The key must be 8 or 16 bytes long.
std::string KeyCheckValueText(const std::string& key, std::size_t length = 3);

}  // namespace keymint
