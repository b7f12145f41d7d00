// SPDX-License-Identifier: Apache-2.0
#pragma once

// What the cryptogram subcommands of "emv" read alike: the master key
// (--imk ... for the issuer's, --mk ... for the card's, each also from a
// file or a variable, never echoed), the PAN and PSN, the ATC and UN, the
// EMV2000 tree, the version or custom recipe, and the card's data (--data
// with --atc, or --tlv); and how they print a recipe's steps.
//
// Each Read... returns false with exitCode set after printing one line:
// kExitUsage for options that do not go together or are missing, else
// kExitFailure for a bad value (a PAN of 11 digits, an ATC of 3 bytes).

#include <string>
#include <vector>

#include "cli/CliCommandFrame.h"
#include "cli/KeyInput.h"
#include "payment/emv/CryptogramRecipes.h"

namespace keymint {

enum class EmvKeyChoice : std::uint8_t { Imk, Mk, Either };

// The options of the master keys the choice takes, with --expect-kcv and
// --kcv-method.
std::vector<KnownOption> EmvKeyOptionList(EmvKeyChoice choice);

// Whether one of the key's options (value, file, variable) is given.
bool GivesKey(const ParsedArguments& parsed, const KeyOptions& names);

// The key into input.masterKey (the caller wipes it: input.Wipe()) and
// input.fromImk; with the IMK, --pan and --psn into input.pan and psn.
bool ReadEmvKey(const CommandShape& shape, ParsedArguments& parsed, CliStreams& io,
                EmvKeyChoice choice, CryptogramInput& input, int& exitCode);

// The hex of a value option; "-" reads standard input.
bool ReadHexOption(const CommandShape& shape, const ParsedArguments& parsed, CliStreams& io,
                   const std::string& option, std::string& bytes, int& exitCode);

// The same, of exactly size bytes; another length fails with the core's
// text of the fault ("--atc: 3 bytes, an ATC has 2 bytes").
bool ReadSizedHex(const CommandShape& shape, const ParsedArguments& parsed, CliStreams& io,
                  const std::string& option, std::size_t size, const char* fault,
                  std::string& bytes, int& exitCode);

// --branch, --height, --iv.
std::vector<KnownOption> TreeOptions();
bool ReadTree(const CommandShape& shape, const ParsedArguments& parsed, CliStreams& io,
              EmvTree& tree, int& exitCode);

// --cvn VERSION, or --cvn custom with --session and --padding (and
// --option a|b with the IMK): the recipe and its name.
std::vector<KnownOption> VersionOptions();
bool ReadVersion(const CommandShape& shape, const ParsedArguments& parsed, CliStreams& io,
                 CryptogramRecipe& recipe, std::string& name, int& exitCode);

// --data HEX --atc HEX [--un HEX], or --tlv HEX, into input.
std::vector<KnownOption> DataOptions();
bool ReadCardInput(const CommandShape& shape, const ParsedArguments& parsed, CliStreams& io,
                   CryptogramInput& input, int& exitCode);

// Usage error unless at most one of the key and the value options reads
// standard input.
bool CheckOneStandardInput(const CommandShape& shape, const ParsedArguments& parsed, CliStreams& io,
                           int& exitCode);

// "label: BYTES (note)" in the format.
std::string StepLine(const RecipeStep& step, ByteFormat format);

}  // namespace keymint
