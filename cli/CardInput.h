// SPDX-License-Identifier: Apache-2.0
#pragma once

// What the subcommands of "card" share: the key (--cvk, --pvk or --key, each
// also from a file or a variable, 16 bytes, never echoed), the PAN, a PIN
// read as pin-block reads it (the last argument, or one line of standard
// input when it is missing or "-"), numbers of options, and the output of a
// value: the digits, --explain's steps, --json, and --verify's verdict in the
// core's words (exit status 4, nothing on standard output).
//
// Each Read... returns false with exitCode set after printing one line:
// kExitUsage for options that are missing or do not go together, else
// kExitFailure for a bad value, named by the core's text of its fault.

#include <string>
#include <vector>

#include "cli/CliCommandFrame.h"
#include "cli/JsonValue.h"
#include "cli/KeyInput.h"
#include "payment/CardValue.h"

namespace keymint {

// The options of a key named by names, with --expect-kcv and --kcv-method;
// the output options --json and --explain.
std::vector<KnownOption> CardKeyOptionList(const KeyOptions& names);
std::vector<KnownOption> CardOutputOptions();

// PrepareCommand, then usage errors for --json with --explain, and for
// --format raw.
bool PrepareCard(const CommandShape& shape, const std::vector<std::string>& args, CliStreams& io,
                 ParsedArguments& parsed, int& exitCode);

// The double-length key (the caller wipes it).
bool ReadCardKey(const CommandShape& shape, ParsedArguments& parsed, CliStreams& io,
                 const KeyOptions& names, std::string& key, int& exitCode);

// The PIN, the first positional or a line of standard input (the caller
// wipes it); refuses a key and a PIN both from standard input.
bool ReadCardPin(const CommandShape& shape, const ParsedArguments& parsed, CliStreams& io,
                 const KeyOptions& names, std::string& pin, int& exitCode);

// The value of a required option (usage error when it is missing).
bool RequireOption(const CommandShape& shape, const ParsedArguments& parsed, CliStreams& io,
                   const std::string& option, std::string& value, int& exitCode);

// A decimal number option, when given (number untouched otherwise).
bool ReadNumberOption(const CommandShape& shape, const ParsedArguments& parsed, CliStreams& io,
                      const std::string& option, std::size_t& number, int& exitCode);

// "keymint-cli card cvv: --pan: a PAN has 12 to 19 digits"; kExitFailure.
// The fault names its option ("PIN" for a PIN), or place when given.
int CardFault(CliStreams& io, const CommandShape& shape, CardValueFault fault,
              const char* place = nullptr);

// How a computed value is reported.
struct CardOutput {
    CardValueKind kind;
    const char* method;         // "CVV", "PVV", "IBM 3624", "CVC3": JSON's "method"
    const char* field;          // the value's JSON member: "cvv", "pvv", "offset", "pin", "cvc3"
    const char* keyKcv;         // the key's check value's JSON member: "cvk_kcv"
    JsonValue inputs = {};      // the inputs in words (members), after the value
    std::string expected = {};  // --verify's value; empty when not given
    bool verifyPin = false;     // ibm3624 pin --verify: the PIN is never printed
    // A PIN was given (ibm3624 offset, pin --verify): --explain shows the
    // digits it follows from as '*'.
    bool hidePinSteps = false;
};

// Prints the value (its steps with --explain, one JSON object with --json)
// and returns kExitOk, or, when it does not verify, prints the core's line
// on standard error alone and returns kExitCheckFailed. Wipes result.
int FinishCardValue(const CommandShape& shape, const ParsedArguments& parsed, CliStreams& io,
                    CardOutput& output, CardValueResult& result);

}  // namespace keymint
