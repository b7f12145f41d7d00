// SPDX-License-Identifier: Apache-2.0
#pragma once

// The report of keymint-cli key-block on a block: its header field by field
// in words, its optional blocks taken apart and its lengths, as columns of
// text or as one JSON object.

#include <ostream>
#include <string>

#include "cli/JsonValue.h"
#include "payment/keyblock/KeyBlock.h"
#include "payment/keyblock/KeyBlockExplain.h"

namespace keymint {

// "name            value  meaning", the columns of every report line.
void Row(std::ostream& out, const std::string& indent, const KeyBlockField& field);
// The same row written piece by piece, with no copy of value, which may be
// a key.
void Row(std::ostream& out, const std::string& indent, const std::string& name,
         const std::string& value, const std::string& meaning);

void WriteReport(std::ostream& out, const KeyBlockParts& parts);
JsonValue ReportJson(const KeyBlockParts& parts);

// {"value": hex, "method": ...}, or null for a key with no check value.
JsonValue CheckValueJson(const KeyBlockCheckValue& kcv);

}  // namespace keymint
