// SPDX-License-Identifier: Apache-2.0
// The four conversions, in-process: strict reading with the window's
// examples, --lenient against the window's own codecs, --format, and the
// streaming of standard input in pieces.

#include <gtest/gtest.h>

#include <random>
#include <sstream>

#include "cli/ConversionCommands.h"
#include "codecs/UTBase64.h"
#include "codecs/UTHHexUtilities.h"
#include "tests/cli/CommandCases.h"
#include "tests/cli/RunInProcess.h"
#include "tests/support/RandomBytes.h"

namespace keymint {
namespace {

using testing::CliResult;
using testing::ErrorCheck;
using testing::RunCommandCases;
using testing::RunInProcess;

// Each row gives a label, the arguments, standard input, the exit status, standard output and
// standard error. The error text must match in full, except in the status 2 rows, where it is only
// the beginning. Positions in messages count from 1, so in "QUJD!!" the first "!" is character 5.
TEST(ConversionCommands, StrictTable) {
    // The length 6 is given because a string built from the literal alone would end at the
    // embedded NUL and hold just "A".
    const std::string binary("A\0\x1A\xFF\r\n", 6);
    // clang-format off
    RunCommandCases({
        {"", {"hex-to-base64", "41 42 43"}, "", 0, "QUJD\n", ""},
        {"", {"hex-to-base64", "41:42"}, "", 0, "QUI=\n", ""},
        {"", {"hex-to-base64"}, "41\n42\n43\n", 0, "QUJD\n", ""},
        {"", {"hex-to-base64", ""}, "", 0, "\n", ""},
        {"", {"base64-to-hex", "QUJD"}, "", 0, "41 42 43\n", ""},
        {"", {"base64-to-hex", "-"}, "QU\nJD\n", 0, "41 42 43\n", ""},
        {"", {"base64-to-hex", " "}, "", 0, "\n", ""},
        {"", {"ascii-to-hex", "AB\r\nC"}, "", 0, "41 42 0D 0A 43\n", ""},
        {"", {"ascii-to-hex"}, binary, 0, "41 00 1A FF 0D 0A\n", ""},
        {"", {"ascii-to-hex", ""}, "", 0, "\n", ""},
        {"", {"hex-to-ascii", "41 42 00 43"}, "", 0, std::string("AB\0C", 4), ""},
        {"", {"hex-to-ascii"}, "41 00 1A FF 0D 0A", 0, binary, ""},
        {"", {"hex-to-base64", "zz"}, "", 1, "",
         "keymint-cli hex-to-base64: hex text: character 1 ('z') is not a hex digit\n"},
        {"", {"hex-to-ascii", "4"}, "", 1, "",
         "keymint-cli hex-to-ascii: hex text: the hex digit at character 1 has no partner; hex digits go in pairs\n"},
        {"", {"base64-to-hex", "QUJD!!"}, "", 1, "",
         "keymint-cli base64-to-hex: Base64 text: character 5 ('!') is not a Base64 character\n"},
        {"", {"base64-to-hex"}, "YWI=YWJj\n", 1, "",
         "keymint-cli base64-to-hex: Base64 text: character 5 ('Y') follows the padding that ends the text\n"},
        {"", {"ascii-to-hex", "a", "b"}, "", 2, "", "keymint-cli ascii-to-hex: too many arguments\n"},
        {"", {"ascii-to-hex", "--lenient", "a"}, "", 2, "", "keymint-cli ascii-to-hex: unknown option --lenient\n"},
        {"", {"hex-to-base64", "--format", "octal", "41"}, "", 2, "",
         "keymint-cli hex-to-base64: --format takes spaced, hex, base64 or raw\n"},
    }, {}, ErrorCheck::Whole);
    // clang-format on
}

// The bytes are 41 42 in every row, and --format alone decides how they are written. Raw output
// gets no line end, the other formats do.
TEST(ConversionCommands, FormatsOverrideEachConversionsOwnOutput) {
    // clang-format off
    RunCommandCases({
        {"", {"ascii-to-hex", "--format", "hex", "AB"}, "", 0, "4142\n", ""},
        {"", {"ascii-to-hex", "--format=base64", "AB"}, "", 0, "QUI=\n", ""},
        {"", {"base64-to-hex", "--format", "raw", "QUI="}, "", 0, "AB", ""},
        {"", {"hex-to-base64", "--format", "spaced", "4142"}, "", 0, "41 42\n", ""},
        {"", {"hex-to-ascii", "--format", "hex", "41 42"}, "", 0, "4142\n", ""},
    }, {}, ErrorCheck::Whole);
    // clang-format on
}

// The window's conversions of the same text, as it would show them.
CliResult WindowConversion(const std::string& command, const std::string& text) {
    if (command == "hex-to-base64") {
        TUTBase64 base64;
        std::string encoded;
        base64.Encode(HexToBytes(text), encoded);
        return {0, encoded + "\n", ""};
    }
    if (command == "hex-to-ascii") return {0, HexToBytes(text), ""};
    TUTBase64 base64;
    std::string bytes;
    // A code other than 0 is a fault, but bytes may still hold what was decoded before it; the
    // command must then print those bytes and still end with status 1.
    const std::uint8_t code = base64.Decode(text, bytes);
    // A fault before the first byte shows nothing, not an empty line.
    if (code != 0 && bytes.empty()) return {1, "", ""};
    return {code == 0 ? 0 : 1, BytesToHex(bytes) + "\n", ""};
}

// Both commands read every text, so Base64 is also taken as hex and the reverse. A text added here
// needs no expected result, since WindowConversion computes it.
const std::vector<std::string> kPastedTexts = {
    "",         "41 4 243", "x0A",      "ABC\n",      "a\nb c0 ff\x80", "YW Jj",    "YW-Jj",
    "Y*Jj",     "YQ",       "YQ==YQ==", "YWI=YWJj\n", "YQ=j",           "====",     "A===",
    "YWJj====", "YR==",     "QUJD!!",   " \r\n",      "0102=0304",      "Q U J D ",
};

TEST(ConversionCommands, LenientIsTheWindowsConversion) {
    for (const std::string command : {"hex-to-ascii", "base64-to-hex"}) {
        for (const std::string& text : kPastedTexts) {
            SCOPED_TRACE(command + " " + ::testing::PrintToString(text));
            const CliResult window = WindowConversion(command, text);
            for (const bool fromInput : {false, true}) {
                const auto r = fromInput ? RunInProcess({command, "--lenient"}, text)
                                         : RunInProcess({command, "--lenient", text});
                EXPECT_EQ(r.status, window.status);
                EXPECT_EQ(r.out, window.out);
                if (r.status == 0) {
                    EXPECT_EQ(r.err, "");
                } else {
                    // Just base64-to-hex can get here with a matching status, because
                    // WindowConversion expects 0 from hex-to-ascii.
                    EXPECT_NE(r.err.find("Base64 fault"), std::string::npos) << r.err;
                }
            }
        }
    }
}

// A stream that cannot seek, as a pipe: lenient base64-to-hex then reads a
// copy of it a second time.
class PipeBuffer : public std::stringbuf {
public:
    using std::stringbuf::stringbuf;

protected:
    // A position of -1 is how a stream buffer reports that it cannot seek; tellg and the relative
    // seekg end here.
    pos_type seekoff(off_type, std::ios_base::seekdir, std::ios_base::openmode) override {
        return pos_type(off_type(-1));
    }
    // The absolute seekg comes through this function, so it has to fail as well, or the string
    // buffer underneath would still rewind.
    pos_type seekpos(pos_type, std::ios_base::openmode) override { return pos_type(off_type(-1)); }
};

// Calls RunConversion directly, because RunInProcess takes no piece size. args holds what follows
// the command name, and conversion stands for the name itself. With pipe set, the same input comes
// from a stream that cannot seek.
CliResult RunInPieces(Conversion conversion, const std::vector<std::string>& args,
                      const std::string& input, std::size_t pieceSize, bool pipe = false) {
    PipeBuffer pipeBuffer(input);
    std::istringstream file(input);
    std::istream pipeStream(&pipeBuffer);
    std::ostringstream out;
    std::ostringstream err;
    CliStreams io{pipe ? pipeStream : file, out, err};
    const int status = RunConversion(conversion, args, io, pieceSize);
    return {status, out.str(), err.str()};
}

struct StreamCase {
    Conversion conversion;
    std::vector<std::string> args;
    std::string input;
};

TEST(ConversionCommands, StreamingGivesTheSameOutputForEveryPieceSize) {
    std::mt19937 rng(testing::RngStart());
    // Forty bytes are thirteen groups of three and one byte over, so the encoded text ends in "=="
    // and small pieces split the padded last group.
    const std::string bytes = testing::RandomBytes(rng, 40);
    TUTBase64 base64;
    std::string encoded;
    base64.Encode(bytes, encoded);
    const std::string spaced = BytesToHex(bytes);
    // Among the inputs are a line break between Base64 groups, a blank inside a hex pair ("4 1"),
    // a lone digit at the end ("x4") and foreign characters at both ends, so pieces also end at
    // these places.
    const std::vector<StreamCase> cases = {
        {Conversion::AsciiToHex, {}, bytes},
        {Conversion::AsciiToHex, {"--format", "base64"}, bytes},
        {Conversion::HexToAscii, {}, spaced},
        {Conversion::HexToBase64, {}, spaced + "\n"},
        {Conversion::HexToBase64, {"--lenient"}, "4 1" + spaced + "x4"},
        {Conversion::Base64ToHex, {}, encoded.substr(0, 20) + "\n" + encoded.substr(20)},
        {Conversion::Base64ToHex, {"--lenient"}, "*" + encoded + "!"},
        // Faults that the window reports, with the bytes before them.
        {Conversion::Base64ToHex, {"--lenient"}, "YWJjYWI=YWJj"},
        {Conversion::Base64ToHex, {"--lenient"}, "YWJjYQ=j"},
        {Conversion::Base64ToHex, {"--lenient"}, "YWJj====YWJj"},
        {Conversion::Base64ToHex, {"--lenient"}, "YWJjYWJjY"},
    };
    for (const StreamCase& c : cases) {
        // The piece size is one more than the input, so a single read can take it all and meet its
        // end. This run is the reference for the others, so the test shows agreement, not
        // correctness.
        const CliResult whole = RunInPieces(c.conversion, c.args, c.input, c.input.size() + 1);
        // At the last size the piece is exactly full, so the stream has not yet reported its end
        // when the whole text has been read.
        for (std::size_t piece = 1; piece <= c.input.size(); ++piece) {
            for (const bool pipe : {false, true}) {
                SCOPED_TRACE(::testing::PrintToString(c.args) + " " +
                             ::testing::PrintToString(c.input) + ", pieces of " +
                             std::to_string(piece) + (pipe ? ", pipe" : ""));
                const CliResult r = RunInPieces(c.conversion, c.args, c.input, piece, pipe);
                EXPECT_EQ(r.status, whole.status);
                EXPECT_EQ(r.out, whole.out);
                EXPECT_EQ(r.err, whole.err);
            }
        }
    }
}

TEST(ConversionCommands, StrictFaultInALaterPieceKeepsTheOutputOfTheEarlierOnes) {
    // For "4142x3" in pieces of 2, "41" and "42" are written as AB before "x3" fails, and the
    // message says character 5 because positions count over the whole text. For "QUJDRA==QQ==" in
    // pieces of 6, "QUJD" gives 41 42 43, "RA" waits for its padding, and the fault in the second
    // piece keeps byte 44 from being written.
    struct FaultCase {
        Conversion conversion;
        std::vector<std::string> args;
        std::string input;
        std::size_t pieceSize;
        std::string out;
        std::string err;
    };
    // clang-format off
    const FaultCase cases[] = {
        // The fault is the first character of the third piece.
        {Conversion::HexToAscii, {}, "4142x3", 2, "AB",
         "keymint-cli hex-to-ascii: hex text: character 5 ('x') is not a hex digit\n"},
        // A pair split across pieces is whole; the lone digit at the end is not.
        {Conversion::HexToBase64, {}, "414243444", 3, "QUJD",
         "keymint-cli hex-to-base64: hex text: the hex digit at character 9 has no partner; hex digits go in pairs\n"},
        // A quartet split across pieces; the padding ends the text.
        {Conversion::Base64ToHex, {}, "QUJDRA==QQ==", 6, "41 42 43",
         "keymint-cli base64-to-hex: Base64 text: character 9 ('Q') follows the padding that ends the text\n"},
        {Conversion::Base64ToHex, {}, "QUJDRA", 4, "41 42 43",
         "keymint-cli base64-to-hex: Base64 text: the Base64 text ends after 2 of the four characters of a group\n"},
    };
    // clang-format on
    for (const FaultCase& c : cases) {
        SCOPED_TRACE(c.input);
        const CliResult r = RunInPieces(c.conversion, c.args, c.input, c.pieceSize);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.out, c.out);
        EXPECT_EQ(r.err, c.err);
        // The same text in one piece: the message must not change, while the output shrinks to
        // nothing because the fault is found before the piece is written.
        const CliResult onePiece = RunInPieces(c.conversion, c.args, c.input, c.input.size());
        EXPECT_EQ(onePiece.out, "") << "a text of one piece writes nothing on a fault";
        EXPECT_EQ(onePiece.err, c.err);
    }
}

TEST(ConversionCommands, AsciiToHexAndBackGivesEveryByteBack) {
    std::string all;
    // The counter is an int because a char could never reach 256 and the loop would not end.
    for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
    const auto hex = RunInProcess({"ascii-to-hex"}, all);
    ASSERT_EQ(hex.status, 0);
    const auto back = RunInProcess({"hex-to-ascii", hex.out});
    EXPECT_EQ(back.out, all);
    // The second way round goes through Base64 and must return the hex text unchanged, line end
    // included. 256 bytes leave one over after groups of three, so padding is covered too.
    const auto base64 = RunInProcess({"hex-to-base64"}, hex.out);
    const auto hexAgain = RunInProcess({"base64-to-hex"}, base64.out);
    EXPECT_EQ(hexAgain.out, hex.out);
}

}  // namespace
}  // namespace keymint
