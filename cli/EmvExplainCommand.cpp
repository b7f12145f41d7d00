// SPDX-License-Identifier: Apache-2.0
#include "cli/EmvExplainCommand.h"

#include "cli/EmvInput.h"
#include "cli/EmvTree.h"
#include "codecs/TextReading.h"
#include "payment/emv/EmvBits.h"

namespace keymint {
namespace {

// TAG: hex that holds exactly one tag ("9F02").
bool ReadTag(const std::string& text, std::uint32_t& tag) {
    std::string bytes;
    std::string problem;
    // Hex only, even under --base64, and Strict whatever --lenient says. An empty text is refused
    // here, before the tag reader sees it.
    if (!ReadHexText(text, TextReading::Strict, bytes, problem) || bytes.empty()) return false;
    std::size_t offset = 0;
    // The tag must use up the whole text: for "9F0201" the tag 9F02 ends at offset 2 of 3 bytes,
    // so the argument is refused.
    return ReadTlvTag(bytes, offset, tag) == TlvFault::None && offset == bytes.size();
}

}  // namespace

int RunEmvExplain(const std::vector<std::string>& args, CliStreams& io) {
    const CommandShape shape = EmvShape("explain", {}, 2, 2);
    ParsedArguments parsed;
    int exitCode = kExitOk;
    if (!PrepareCommand(shape, args, io, parsed, exitCode)) return exitCode;
    if (!CheckTextFormat(shape, parsed, io, exitCode)) return exitCode;

    std::uint32_t tag = 0;
    if (!ReadTag(parsed.positionals[0], tag)) {
        return Failure(io, shape.name, "TAG: not one BER-TLV tag in hex (such as 95 or 9F10)");
    }
    std::string value;
    if (!ReadEmvBytes(shape, parsed, io, parsed.positionals[1], "VALUE", value, exitCode)) {
        return exitCode;
    }
    std::vector<EmvBitLine> lines;
    std::string problem;
    // Only WrongLength stops the command; with other results the line is printed and PrintEmvBits
    // gets its turn.
    if (ExplainEmvValue(tag, value, lines, problem) == EmvExplain::WrongLength) {
        return Failure(io, shape.name, "VALUE: " + problem);
    }
    const TreeStyle style{
        .format = FormatOf(parsed, ByteFormat::Spaced), .bits = false, .context = {}};
    // Bit 0x20 of the tag's first byte marks a constructed object. The shift brings that byte
    // down: 9F02 has 2 bytes, so it moves by 8 and 9F & 20 is 0 (primitive); 70 moves by 0 and
    // gives 20 (constructed).
    const bool constructed = (tag >> (8 * (TagText(tag).size() / 2 - 1)) & 0x20) != 0;
    io.out << EmvLine(tag, value, constructed, style) << "\n";
    PrintEmvBits(tag, value, 0, io.out);
    return kExitOk;
}

}  // namespace keymint
