// SPDX-License-Identifier: Apache-2.0
#pragma once

// What the issuer-script subcommands of "emv" (script-mac, script-encrypt,
// pin-change) read and print alike: the issuer's master keys (--imk-smi,
// --imk-smc, --imk, each also from a file or a variable, never echoed), the
// version, the card, the ATC and ARQC, the numbers of the MAC; and the steps
// of the MAC in --explain and --json.

#include <string>
#include <vector>

#include "cli/EmvCardInput.h"
#include "cli/JsonValue.h"
#include "payment/emv/IssuerScript.h"

namespace keymint {

inline constexpr KeyOptions kSmiNames{"--imk-smi", "--imk-smi-file", "--imk-smi-env", nullptr,
                                      "IMK-SMI"};
inline constexpr KeyOptions kSmcNames{"--imk-smc", "--imk-smc-file", "--imk-smc-env", nullptr,
                                      "IMK-SMC"};
inline constexpr KeyOptions kAcNames{"--imk", "--imk-file", "--imk-env", nullptr, "IMK"};

// The options of one key: value, file, variable.
std::vector<KnownOption> KeyOptionList(const KeyOptions& names);

// --cvn --pan --psn --atc --arqc --kcv-method --explain --json; and those of
// the MAC, --command-number --mac-length.
std::vector<KnownOption> ScriptOptions();
std::vector<KnownOption> MacOptions();

// Parses args and reads the options above into recipe and input; false with
// exitCode after one line (kExitUsage for a missing or malformed option,
// kExitFailure for an ATC or ARQC of the wrong length).
bool PrepareScript(const CommandShape& shape, const std::vector<std::string>& args, CliStreams& io,
                   ParsedArguments& parsed, CryptogramRecipe& recipe, ScriptInput& input,
                   int& exitCode);

// A 16-byte issuer master key by those names; the caller wipes key.
bool ReadImk(const CommandShape& shape, ParsedArguments& parsed, CliStreams& io,
             const KeyOptions& names, std::string& key, int& exitCode);

// The MAC's steps as JSON members: smi_udk_kcv .. mac.
void AddMacJson(JsonValue& report, const ScriptMacSteps& steps, ByteFormat format);

// The JSON report's first members: version, session_keys, kcv_method.
JsonValue ScriptReport(const CryptogramRecipe& recipe, const std::string& name, KcvMethod method);

void PrintScriptSteps(CliStreams& io, const std::vector<RecipeStep>& lines, ByteFormat format);

}  // namespace keymint
