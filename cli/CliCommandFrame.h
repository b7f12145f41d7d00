// SPDX-License-Identifier: Apache-2.0
#pragma once

// The frame every subcommand shares: --help, option parsing, the options
// that several commands have in common, the count of positionals, and the
// reporting of wrong usage, failures and warnings.

#include <string>
#include <vector>

#include "cli/ByteFormat.h"
#include "cli/CliArguments.h"
#include "cli/CliStreams.h"
#include "codecs/TextReading.h"
#include "payment/BlockCipher.h"
#include "payment/KeyCheckValue.h"

namespace keymint {

// Where a command takes its key (see KeyInput.h).
enum class KeyPlace : std::uint8_t {
    None,
    Positional,  // KEY, the first positional, unless --key-file or --key-env gives it
    Option,      // --key HEX, --key-file or --key-env
};

// Written with designated initialisers; what is left out is zero.
struct CommandShape {
    std::string name;   // "kcv", "key-parts combine": begins every message
    const char* usage;  // printed for --help and after wrong usage
    // The command's own options. The frame adds -h/--help and -q/--quiet to
    // every command, and the options of the features below.
    std::vector<KnownOption> options = {};
    std::size_t minPositionals = 0;  // not counting KEY
    std::size_t maxPositionals = 0;
    KeyPlace key = KeyPlace::None;  // adds --key-file, --key-env, --expect-kcv,
                                    // --kcv-method (and --key)
    bool keyType = false;           // a general key: adds --key-type des|tdes|aes
    bool readsText = false;         // hex or Base64 text: adds --lenient
    bool printsBytes = false;       // adds --format FORMAT
};

// True when the command should run with parsed. False when it must stop
// with exitCode: kExitOk after printing its usage for --help, kExitUsage
// after reporting wrong usage (an unknown --format included).
bool PrepareCommand(const CommandShape& shape, const std::vector<std::string>& args, CliStreams& io,
                    ParsedArguments& parsed, int& exitCode);

// The common options of a prepared command.
TextReading ReadingOf(const ParsedArguments& parsed);
// --key-type: false when it is not given (PrepareCommand has checked the name).
bool KeyTypeOf(const ParsedArguments& parsed, KeyType& type);
// --kcv-method, or the default method of a key of the type.
KcvMethod KcvMethodOf(const ParsedArguments& parsed, KeyType type);
bool IsQuiet(const ParsedArguments& parsed);
// The --format given, or fallback. PrepareCommand has checked the name.
ByteFormat FormatOf(const ParsedArguments& parsed, ByteFormat fallback);

// False, with exitCode set by UsageError, when --json is given with
// --format raw: JSON holds text, and raw bytes have no place in it.
bool CheckJsonFormat(const CommandShape& shape, const ParsedArguments& parsed, CliStreams& io,
                     int& exitCode);

// Prints "keymint-cli COMMAND: problem" and the command's usage on standard
// error; returns kExitUsage. The problem must not quote argument values.
int UsageError(CliStreams& io, const CommandShape& shape, const std::string& problem);

// Prints "keymint-cli COMMAND: problem" on standard error; returns kExitFailure.
int Failure(CliStreams& io, const std::string& command, const std::string& problem);

// Prints "keymint-cli COMMAND: warning: text" on standard error unless the
// command runs with --quiet.
void Warning(CliStreams& io, const ParsedArguments& parsed, const std::string& command,
             const std::string& text);

}  // namespace keymint
