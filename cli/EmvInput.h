// SPDX-License-Identifier: Apache-2.0
#pragma once

// What the emv subcommands share: their shape, the reading of hex or
// Base64 text (--base64, --lenient) and of BER-TLV objects, with the fault
// and filler reported as the command's one line on standard error.

#include <string>
#include <vector>

#include "cli/CliCommandFrame.h"
#include "payment/emv/Tlv.h"

namespace keymint {

// The shape of "emv NAME": the shared options (--base64, --lenient,
// --format, -q) and the subcommand's own.
CommandShape EmvShape(const std::string& name, std::vector<KnownOption> options,
                      std::size_t minPositionals, std::size_t maxPositionals);

// The bytes of a text argument (hex, or Base64 with --base64). False after
// printing "keymint-cli emv NAME: LABEL: problem" ("keymint-cli emv NAME:
// problem" for an empty label); exitCode is then set.
bool ReadEmvBytes(const CommandShape& shape, const ParsedArguments& parsed, CliStreams& io,
                  const std::string& text, const std::string& label, std::string& bytes,
                  int& exitCode);

// Reads objects from bytes (--lenient takes a lone length byte). False after
// printing the fault with its offset (and for a length byte above 84 how
// --lenient reads it); else warns of filler bytes unless -q.
bool ReadEmvObjects(const CommandShape& shape, const ParsedArguments& parsed, CliStreams& io,
                    const std::string& bytes, const std::string& label,
                    std::vector<TlvObject>& objects, TlvReport& report, int& exitCode);

// What ReadEmvObjects says of a reading's report, for a face that read the
// objects itself (ReadTlvEach): the fault, or the filler's warning.
bool ReportEmvObjects(const CommandShape& shape, const ParsedArguments& parsed, CliStreams& io,
                      const std::string& label, const TlvReport& report, int& exitCode);

// False, after a usage error, for --format raw: a tree has no place for it.
bool CheckTextFormat(const CommandShape& shape, const ParsedArguments& parsed, CliStreams& io,
                     int& exitCode);

}  // namespace keymint
