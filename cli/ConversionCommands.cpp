// SPDX-License-Identifier: Apache-2.0
#include "cli/ConversionCommands.h"

#include <functional>
#include <optional>

#include "cli/CliCommandFrame.h"
#include "cli/CliInput.h"
#include "cli/SpoolFile.h"
#include "codecs/Base64TextDecoder.h"
#include "codecs/HexTextDecoder.h"
#include "codecs/TextFaults.h"

namespace keymint {

namespace {

enum class InputKind : std::uint8_t { Bytes, Hex, Base64 };

struct ConversionSpec {
    const char* name;
    const char* usage;
    InputKind input;
    const char* inputLabel;  // names the text in problems
    ByteFormat output;       // without --format
};

const char kHexToBase64Usage[] =
    "Usage: keymint-cli hex-to-base64 [OPTION]... [HEX]\n"
    "Prints the Base64 text of the bytes of HEX (or of standard input).\n"
    "  --lenient               read hex text as the window does\n"
    "  --format FORMAT         base64 (default), spaced, hex or raw\n";

const char kBase64ToHexUsage[] =
    "Usage: keymint-cli base64-to-hex [OPTION]... [TEXT]\n"
    "Prints the bytes of Base64 TEXT (or of standard input) as hex.\n"
    "  --lenient               read Base64 as the window does: characters outside\n"
    "                          the alphabet are skipped; on a fault the bytes\n"
    "                          decoded before it are printed, the fault is named\n"
    "                          on standard error and the exit status is 1. Read\n"
    "                          from a pipe, the text is kept in a temporary file\n"
    "                          meanwhile: its length decides before any output.\n"
    "  --format FORMAT         spaced (default), hex, base64 or raw\n";

const char kAsciiToHexUsage[] =
    "Usage: keymint-cli ascii-to-hex [OPTION]... [TEXT]\n"
    "Prints the bytes of TEXT (or of standard input, byte for byte) as hex.\n"
    "  --format FORMAT         spaced (default), hex, base64 or raw\n";

const char kHexToAsciiUsage[] =
    "Usage: keymint-cli hex-to-ascii [OPTION]... [HEX]\n"
    "Writes the bytes of HEX (or of standard input) raw, with no line end added.\n"
    "  --lenient               read hex text as the window does\n"
    "  --format FORMAT         raw (default), spaced, hex or base64\n";

const ConversionSpec& SpecOf(Conversion conversion) {
    static const ConversionSpec specs[] = {
        {.name = "hex-to-base64",
         .usage = kHexToBase64Usage,
         .input = InputKind::Hex,
         .inputLabel = "hex text",
         .output = ByteFormat::Base64},
        {.name = "base64-to-hex",
         .usage = kBase64ToHexUsage,
         .input = InputKind::Base64,
         .inputLabel = "Base64 text",
         .output = ByteFormat::Spaced},
        {.name = "ascii-to-hex",
         .usage = kAsciiToHexUsage,
         .input = InputKind::Bytes,
         .inputLabel = "text",
         .output = ByteFormat::Spaced},
        {.name = "hex-to-ascii",
         .usage = kHexToAsciiUsage,
         .input = InputKind::Hex,
         .inputLabel = "hex text",
         .output = ByteFormat::Raw},
    };
    return specs[static_cast<std::size_t>(conversion)];
}

// The decoder of the input's kind, one piece at a time.
class InputDecoder {
public:
    InputDecoder(InputKind kind, TextReading reading)
        : FKind(kind), FHex(reading), FBase64(reading) {}

    bool Feed(std::string_view piece, std::string& bytes, std::string& problem) {
        switch (FKind) {
            case InputKind::Hex:
                return FHex.Feed(piece, bytes, problem);
            case InputKind::Base64:
                return FBase64.Feed(piece, bytes, problem);
            case InputKind::Bytes:
                break;
        }
        bytes.append(piece);
        return true;
    }

    bool Finish(std::string& bytes, std::string& problem) {
        switch (FKind) {
            case InputKind::Hex:
                return FHex.Finish(problem);
            case InputKind::Base64:
                return FBase64.Finish(bytes, problem);
            case InputKind::Bytes:
                break;
        }
        return true;
    }

private:
    InputKind FKind;
    HexTextDecoder FHex;
    Base64TextDecoder FBase64;
};

using PieceFunction = std::function<bool(const std::string&)>;

// Calls take for every piece of in until it returns false; false then.
bool ForEachPiece(std::istream& in, std::size_t pieceSize, const PieceFunction& take) {
    std::string piece;
    while (ReadPiece(in, pieceSize, piece))
        if (!take(piece)) return false;
    return true;
}

// The window's Base64 reading rejects a text whose kept characters are not a
// multiple of four (fault 3) before it decodes anything, so that text
// decodes to nothing. The count needs the whole text first: a second read
// of standard input when it can be rewound, else of a spooled copy.
// Returns the stream to decode from, or nullptr when the copy failed.
std::istream* CountLenientBase64(std::istream& in, std::size_t pieceSize,
                                 std::optional<SpoolFile>& spool, std::uint64_t& count) {
    count = 0;
    const std::istream::pos_type start = in.tellg();
    const bool rewindable = start != std::istream::pos_type(-1);
    std::ostream* copy = nullptr;
    if (!rewindable) {
        spool.emplace();
        copy = &spool->Stream();
        if (!*copy) return nullptr;
    }
    ForEachPiece(in, pieceSize, [&](const std::string& piece) {
        count += Base64TextDecoder::CountLenientCharacters(piece);
        if (copy != nullptr) copy->write(piece.data(), static_cast<std::streamsize>(piece.size()));
        return true;
    });
    if (rewindable) {
        in.clear();
        in.seekg(start);
        return in ? &in : nullptr;
    }
    spool->Stream().flush();
    spool->Stream().seekg(0);
    return spool->Stream() ? &spool->Stream() : nullptr;
}

}  // namespace

int RunConversion(Conversion conversion, const std::vector<std::string>& args, CliStreams& io,
                  std::size_t pieceSize) {
    const ConversionSpec& spec = SpecOf(conversion);
    const CommandShape shape{.name = spec.name,
                             .usage = spec.usage,
                             .maxPositionals = 1,
                             .readsText = spec.input != InputKind::Bytes,
                             .printsBytes = true};
    ParsedArguments parsed;
    int exitCode = kExitOk;
    if (!PrepareCommand(shape, args, io, parsed, exitCode)) return exitCode;
    const TextReading reading = ReadingOf(parsed);
    ByteWriter writer(io.out, FormatOf(parsed, spec.output));

    std::string problem;
    std::string bytes;    // of the piece being read
    std::string waiting;  // of the piece before it, not yet written
    // Strict reading writes the pieces before the one that holds the fault
    // (a fault at the end is in the last piece). Lenient reading finds the
    // window's Base64 faults: everything before one is written and ended,
    // as the window shows it.
    auto fault = [&](bool atEnd) {
        if (reading == TextReading::Strict) {
            if (!atEnd) writer.Write(waiting);
            return Failure(io, spec.name, std::string(spec.inputLabel) + ": " + problem);
        }
        writer.Write(waiting);
        writer.Write(bytes);
        // A fault before the first byte leaves the output empty, not a
        // line of nothing.
        if (writer.WroteAny()) writer.Finish();
        return Failure(io, spec.name, problem);
    };

    const bool fromArgument = !ReadsStandardInput(parsed.positionals, 0);
    std::istream* input = &io.in;
    std::optional<SpoolFile> spool;
    if (spec.input == InputKind::Base64 && reading == TextReading::Lenient) {
        std::uint64_t count = 0;
        if (fromArgument) {
            count = Base64TextDecoder::CountLenientCharacters(parsed.positionals[0]);
        } else {
            input = CountLenientBase64(io.in, pieceSize, spool, count);
            if (input == nullptr)
                return Failure(io, spec.name,
                               "cannot keep a copy of standard input to read it twice");
        }
        if (count % 4 != 0) {
            problem = Base64FaultText(Base64LengthNotFour);
            return fault(true);
        }
    }

    // The bytes of a piece wait until the next piece, or the end, has been
    // read without a fault.
    InputDecoder decoder(spec.input, reading);
    auto take = [&](const std::string& piece) {
        bytes.clear();
        if (!decoder.Feed(piece, bytes, problem)) return false;
        writer.Write(waiting);
        waiting.swap(bytes);
        return true;
    };
    const bool read =
        fromArgument ? take(parsed.positionals[0]) : ForEachPiece(*input, pieceSize, take);
    if (!read) return fault(false);
    if (!fromArgument && input->bad()) return Failure(io, spec.name, "cannot read standard input");
    bytes.clear();
    if (!decoder.Finish(bytes, problem)) return fault(true);
    writer.Write(waiting);
    writer.Write(bytes);
    writer.Finish();
    return kExitOk;
}

int RunHexToBase64(const std::vector<std::string>& args, CliStreams& io) {
    return RunConversion(Conversion::HexToBase64, args, io, kConversionPiece);
}

int RunBase64ToHex(const std::vector<std::string>& args, CliStreams& io) {
    return RunConversion(Conversion::Base64ToHex, args, io, kConversionPiece);
}

int RunAsciiToHex(const std::vector<std::string>& args, CliStreams& io) {
    return RunConversion(Conversion::AsciiToHex, args, io, kConversionPiece);
}

int RunHexToAscii(const std::vector<std::string>& args, CliStreams& io) {
    return RunConversion(Conversion::HexToAscii, args, io, kConversionPiece);
}

const CliCommand kHexToBase64Command{
    .name = "hex-to-base64",
    .synopsis = "hex-to-base64 [HEX]",
    .summary = "Base64 text of the bytes of hex text",
    .usage = kHexToBase64Usage,
    .run = RunHexToBase64,
};

const CliCommand kBase64ToHexCommand{
    .name = "base64-to-hex",
    .synopsis = "base64-to-hex [TEXT]",
    .summary = "the bytes of Base64 text as hex",
    .usage = kBase64ToHexUsage,
    .run = RunBase64ToHex,
};

const CliCommand kAsciiToHexCommand{
    .name = "ascii-to-hex",
    .synopsis = "ascii-to-hex [TEXT]",
    .summary = "the bytes of a text as hex",
    .usage = kAsciiToHexUsage,
    .run = RunAsciiToHex,
};

const CliCommand kHexToAsciiCommand{
    .name = "hex-to-ascii",
    .synopsis = "hex-to-ascii [HEX]",
    .summary = "the bytes of hex text, raw",
    .usage = kHexToAsciiUsage,
    .run = RunHexToAscii,
};

}  // namespace keymint
