// SPDX-License-Identifier: Apache-2.0
#pragma once

// What the subcommands of keymint-cli dukpt share: the usage, the options
// that give the KSN and the BDK or initial key, the reading of both, and the
// DUKPT state loaded for the KSN's counter. Each subcommand is a unit of its
// own (DukptIk, DukptKeys, DukptPin, DukptMac, DukptData, DukptNextKsn).

#include <initializer_list>
#include <string>
#include <vector>

#include "cli/CliArguments.h"
#include "cli/CliCommandFrame.h"
#include "cli/CliStreams.h"
#include "cli/JsonValue.h"
#include "payment/dukpt/Dukpt.h"

namespace keymint {

extern const char kDukptUsage[];

// The most a message or data text may take on standard input.
constexpr std::size_t kMaxDukptDataText = 4 * 1024 * 1024;

// The shape of a subcommand that takes a KSN and a key: the options every
// such subcommand has, and its own.
CommandShape DukptShape(const char* name, std::initializer_list<KnownOption> options,
                        std::size_t maxPositionals);

// The KSN of text (--ksn, or the KSN argument of next-ksn), of the scheme
// that --scheme names or else its length gives; false with exitCode on a
// fault, reported under label.
bool ReadKsn(const CommandShape& shape, const ParsedArguments& parsed, const std::string& label,
             const std::string& text, CliStreams& io, Ksn& ksn, int& exitCode);

// Which key the arguments give, and where.
struct KeyChoice {
    bool initialKey = false;  // --ik*, else --bdk*
    std::string option;       // "--bdk", "--bdk-file", ...
};

// What every subcommand but next-ksn starts with: the arguments, the KSN,
// and the BDK or initial key. Wipes the key and the option values.
struct DukptRequest {
    ParsedArguments parsed;
    Ksn ksn;
    KeyChoice choice;
    std::string key;
    ~DukptRequest();
};

// Parses the arguments, reads the KSN and the key (gated by --expect-kcv);
// bdkOnly refuses the initial key. False with exitCode on a fault.
bool PrepareDukptRequest(const CommandShape& shape, bool bdkOnly,
                         const std::vector<std::string>& args, CliStreams& io,
                         DukptRequest& request, int& exitCode);

// PrepareDukptRequest, then dukpt loaded for the KSN's counter with the
// working-key type of --working-key; keysDefault: without it, AES DUKPT
// keeps the BDK's own type (keys) rather than AES-128.
bool PrepareDukpt(const CommandShape& shape, const std::vector<std::string>& args, CliStreams& io,
                  DukptRequest& request, TDukpt& dukpt, int& exitCode, bool keysDefault = false);

// The bytes in the --format chosen (spaced by default), with a line end.
void WriteDukptBytes(CliStreams& io, const ParsedArguments& parsed, const std::string& bytes);

// --format raw prints one value: false with exitCode for --json, and for
// any use unless rawAllowed.
bool RefuseRawWithJson(const CommandShape& shape, const ParsedArguments& parsed, bool rawAllowed,
                       CliStreams& io, int& exitCode);

// pin and data: "encrypt" or "decrypt" in args[0] chooses, and run gets a
// copy of the arguments after it (wiped afterwards); name ("dukpt pin")
// begins the message of wrong usage.
int RunDukptGroup(const char* name, int (*run)(bool, const std::vector<std::string>&, CliStreams&),
                  const std::vector<std::string>& args, CliStreams& io);

// One key of a report: its JSON object, and its line of text.
JsonValue DukptKeyJson(const DukptKeyReport& report, ByteFormat format);
// "PIN: 04 26 ... (KCV zeros A1 01 07)" and its line end, written with the
// key's text wiped afterwards.
void WriteDukptKeyLine(std::ostream& out, const DukptKeyReport& report, ByteFormat format);

}  // namespace keymint
