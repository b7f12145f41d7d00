// SPDX-License-Identifier: Apache-2.0
#include <gtest/gtest.h>

#include <random>

#include "codecs/UTHHexUtilities.h"
#include "payment/emv/Tlv.h"

namespace keymint {
namespace {

// The tree as "TAG@OFFSET/LENGTH" lines, two spaces a level.
void Dump(const std::vector<TlvObject>& objects, int level, std::string& out) {
    for (const TlvObject& object : objects) {
        out += std::string(2 * level, ' ') + TagText(object.tag) + "@" +
               std::to_string(object.offset) + "/" + std::to_string(object.value.size()) + "\n";
        Dump(object.children, level + 1, out);
    }
}

std::string Tree(const std::vector<TlvObject>& objects) {
    std::string out;
    Dump(objects, 0, out);
    return out;
}

struct PublishedObjects {
    const char* source;
    const char* hex;
    const char* tree;
};

// clang-format off
const PublishedObjects kPublished[] = {
    // The FCI of the payment system environment as EMV Book 1 (v4.3),
    // 11.3.4, Table 45 lays it out: 6F { 84 DF name "1PAY.SYS.DDF01",
    // A5 { 88 SFI, 5F2D language preference "en" } }.
    {"EMV Book 1 Table 45, FCI of the PSE",
     "6F1A840E315041592E5359532E4444463031A5088801015F2D02656E",
     "6F@0/26\n  84@2/14\n  A5@18/8\n    88@20/1\n    5F2D@23/2\n"},
    // A record of EMV Book 3, 10.2 read through READ RECORD: 70 { 5F24
    // expiry 2512 31, 5A PAN, 5F34 sequence 01 }, the PAN the test card
    // number 4761739001010010 of the Visa test card set.
    {"EMV Book 3 10.2 record, Visa test card PAN",
     "70145F24032512315A0847617390010100105F340101",
     "70@0/20\n  5F24@2/3\n  5A@8/8\n  5F34@18/1\n"},
    // Book 3 Annex B1: a tag whose second byte has bit 8 set has a third
    // byte (9F8101), the DF range likewise (DF8101); long forms 81 and 82,
    // read even when not minimal (Annex B2 allows either form).
    {"EMV Book 3 Annex B1/B2, three-byte tags and long forms",
     "9F810101AA" "DF8101820002BBCC" "9F02810F" "000000001000000000000000000000",
     "9F8101@0/1\nDF8101@5/2\n9F02@13/15\n"},
    // Response Message Template Format 2 of GENERATE AC (Book 3, 6.5.5.4):
    // CID 80 (ARQC), ATC, AC, and the issuer application data.
    {"EMV Book 3 6.5.5.4, GENERATE AC format 2",
     "7729" "9F270180" "9F360200A1" "9F2608C4B4D8E2D1A5B4C3" "9F1012" "0110A00003220000000000000000000000FF",
     "77@0/41\n  9F27@2/1\n  9F36@6/2\n  9F26@11/8\n  9F10@22/18\n"},
    // Empty input: an empty tree.
    {"nothing", "", ""},
};
// clang-format on

class TlvPublished : public ::testing::TestWithParam<PublishedObjects> {};

TEST_P(TlvPublished, ReadsTheTreeAndWritesTheBytesBack) {
    const std::string bytes = HexToBytes(GetParam().hex);
    std::vector<TlvObject> objects;
    TlvReport report;
    ASSERT_EQ(ReadTlv(bytes, {}, objects, report), TlvFault::None) << TlvFaultText(report);
    EXPECT_EQ(Tree(objects), GetParam().tree);
    EXPECT_TRUE(report.fillers.empty());
    EXPECT_EQ(WriteTlv(objects), bytes);
}

INSTANTIATE_TEST_SUITE_P(Book, TlvPublished, ::testing::ValuesIn(kPublished),
                         [](const auto& info) { return "case" + std::to_string(info.index); });

struct FaultCase {
    const char* why;
    const char* hex;
    TlvFault fault;
    const char* text;
    const char* treeBefore;  // the objects read before the fault
};

// clang-format off
const FaultCase kFaults[] = {
    {"a lone tag byte", "9F", TlvFault::TagCut,
     "at byte 0: tag 9F says that more tag bytes follow, but the input ends", ""},
    {"a tag of five bytes", "9F81818181 01 00", TlvFault::TagTooLong,
     "at byte 0: a tag of more than 4 bytes (9F818181...)", ""},
    {"a tag without a length", "5A0100 9F02", TlvFault::LengthMissing,
     "at byte 3: tag 9F02 has no length", "5A@0/1\n"},
    {"the indefinite form", "7080", TlvFault::LengthIndefinite,
     "at byte 0: tag 70: length 80 is BER's indefinite form, which EMV does not use", ""},
    {"a length of five bytes", "9F02850000000006", TlvFault::LengthForm,
     "at byte 0: tag 9F02: a length of 5 bytes is not BER (some cards send one byte above 7F "
     "as the length itself, 91 for 145)", ""},
    {"long form bytes past the end", "5A8201", TlvFault::LengthCut,
     "at byte 0: tag 5A: its length of 2 bytes runs past the end", ""},
    {"a value past the end", "9A03251231 5F2403251231 9F0206000000", TlvFault::ValuePastEnd,
     "at byte 11: tag 9F02 says 6 bytes, but 3 remain", "9A@0/3\n5F24@5/3\n"},
    {"a child that overruns its parent", "7004 5A03 1234 56", TlvFault::ValuePastEnd,
     "at byte 2: tag 5A says 3 bytes, but 2 remain", "70@0/4\n"},
};
// clang-format on

class TlvFaults : public ::testing::TestWithParam<FaultCase> {};

TEST_P(TlvFaults, NamesThePlaceAndKeepsWhatCameBefore) {
    std::vector<TlvObject> objects;
    TlvReport report;
    EXPECT_EQ(ReadTlv(HexToBytes(GetParam().hex), {}, objects, report), GetParam().fault);
    EXPECT_EQ(TlvFaultText(report), GetParam().text);
    EXPECT_EQ(Tree(objects), GetParam().treeBefore);

    // One top-level object at a time: the objects ReadTlv lists handed on,
    // the same fault, the filler said the same (a leading 00 added).
    const std::string bytes = HexToBytes(std::string("00") + GetParam().hex);
    std::vector<TlvObject> listed, each;
    ReadTlv(bytes, {}, listed, report);
    TlvReport eachReport;
    EXPECT_EQ(ReadTlvEach(bytes, {}, eachReport,
                          [&each](TlvObject& object) { each.push_back(std::move(object)); }),
              GetParam().fault);
    EXPECT_EQ(TlvFaultText(eachReport), TlvFaultText(report));
    EXPECT_EQ(TlvFillerText(eachReport.fillers), "skipped filler bytes at 0");
    EXPECT_EQ(Tree(each), Tree(listed));
}

INSTANTIATE_TEST_SUITE_P(Book, TlvFaults, ::testing::ValuesIn(kFaults),
                         [](const auto& info) { return "case" + std::to_string(info.index); });

// Nested constructed objects: 70 L 70 L ... 5A 01 00.
std::string Nested(std::size_t levels) {
    std::string bytes = HexToBytes("5A0100");
    for (std::size_t i = 0; i < levels; ++i) {
        bytes = std::string("\x70", 1) + static_cast<char>(bytes.size()) + bytes;
    }
    return bytes;
}

TEST(Tlv, ReadsThirtyTwoLevelsAndRefusesTheThirtyThird) {
    std::vector<TlvObject> objects;
    TlvReport report;
    const std::string deepest = Nested(32);
    EXPECT_EQ(ReadTlv(deepest, {}, objects, report), TlvFault::None);
    EXPECT_EQ(WriteTlv(objects), deepest);

    // A length byte would pass 7F past 42 levels; 33 fit in short forms.
    objects.clear();
    EXPECT_EQ(ReadTlv(Nested(33), {}, objects, report), TlvFault::TooDeep);
    EXPECT_EQ(report.faultOffset, 64u);
    EXPECT_EQ(TlvFaultText(report),
              "at byte 64: tag 70: constructed objects nested deeper than 32 levels");
    ASSERT_EQ(objects.size(), 1u);  // the outer levels stay, for a face to show
}

TEST(Tlv, SkipsFillerBeforeBetweenInsideAndAfterAndSaysWhere) {
    std::vector<TlvObject> objects;
    TlvReport report;
    const std::string bytes = HexToBytes("0000 9A03251231 FF 7005 00 5F340101 00FF00");
    ASSERT_EQ(ReadTlv(bytes, {}, objects, report), TlvFault::None);
    EXPECT_EQ(Tree(objects), "9A@2/3\n70@8/5\n  5F34@11/1\n");
    EXPECT_EQ(TlvFillerText(report.fillers), "skipped filler bytes at 0-1, 7, 10, 15-17");
    // Without its filler the same objects write the bytes without it.
    EXPECT_EQ(WriteTlv(objects), HexToBytes("9A03251231 7004 5F340101"));
}

TEST(Tlv, LenientReadingTakesALoneByteAsTheLengthAndWritesItBack) {
    // 91 meaning 145, as some cards send a signed static application data
    // of that size.
    const std::string bytes = HexToBytes("9391") + std::string(145, '\x01');
    std::vector<TlvObject> objects;
    TlvReport report;
    EXPECT_EQ(ReadTlv(bytes, {}, objects, report), TlvFault::LengthForm);
    objects.clear();
    ASSERT_EQ(ReadTlv(bytes, {.lenient = true}, objects, report), TlvFault::None);
    ASSERT_EQ(objects.size(), 1u);
    EXPECT_EQ(objects[0].value.size(), 145u);
    EXPECT_EQ(objects[0].lengthForm, TlvLengthForm::LoneByte);
    EXPECT_EQ(WriteTlv(objects), bytes);
}

TEST(Tlv, WritesALengthThatOutgrewItsFormInTheShortestForm) {
    std::vector<TlvObject> objects;
    TlvReport report;
    ASSERT_EQ(ReadTlv(HexToBytes("9F0281020000"), {}, objects, report), TlvFault::None);
    objects[0].value = std::string(300, 'x');
    EXPECT_EQ(WriteTlv(objects).substr(0, 5), HexToBytes("9F02 82 012C"));
    const TlvObject made = MakeTlv(0xBF0C, std::string(200, 'y'));
    EXPECT_TRUE(made.constructed);
    EXPECT_EQ(WriteTlv({made}).substr(0, 4), HexToBytes("BF0C 81 C8"));
}

TEST(Tlv, FindsATagDepthFirstAndSpellsTags) {
    std::vector<TlvObject> objects;
    TlvReport report;
    ASSERT_EQ(ReadTlv(HexToBytes("6F07 A505 9F08020002 9F080101"), {}, objects, report),
              TlvFault::None);
    const TlvObject* found = FindTlv(objects, 0x9F08);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->offset, 4u);
    EXPECT_EQ(FindTlv(objects, 0x9F02), nullptr);
    EXPECT_EQ(TagText(0x5A), "5A");
    EXPECT_EQ(TagText(0xDF8101), "DF8101");
}

// Random nested objects of every tag size and length form, without filler
// bytes: writing what was read gives back the same bytes. A failure names the
// generator's starting value, so that the case can be replayed.
std::string RandomObjects(std::mt19937& random, int level) {
    std::string out;
    const int count = 1 + static_cast<int>(random() % 4);
    for (int k = 0; k < count; ++k) {
        const bool constructed = level < 4 && random() % 3 == 0;
        const int tagSize = 1 + static_cast<int>(random() % 3);
        unsigned char first = static_cast<unsigned char>(0x41 + random() % 0x1E);
        first = static_cast<unsigned char>((first & ~0x20) | (constructed ? 0x20 : 0));
        std::string tag(1, static_cast<char>(tagSize > 1 ? (first | 0x1F) : first));
        for (int t = 1; t < tagSize; ++t) {
            const unsigned char more = t + 1 < tagSize ? 0x80 : 0x00;
            tag += static_cast<char>(more | (1 + random() % 0x7E));
        }
        const std::string value = constructed
                                      ? RandomObjects(random, level + 1)
                                      : std::string(random() % 300, static_cast<char>(random()));
        std::string length;
        const int longBytes = static_cast<int>(random() % 5);  // 0: short, when it fits
        if (longBytes == 0 && value.size() < 0x80) {
            length = std::string(1, static_cast<char>(value.size()));
        } else {
            const int bytes = std::max(longBytes, value.size() > 0xFF ? 2 : 1);
            length = std::string(1, static_cast<char>(0x80 | bytes));
            for (int b = bytes - 1; b >= 0; --b) {
                length += static_cast<char>((value.size() >> (8 * b)) & 0xFF);
            }
        }
        out += tag + length + value;
    }
    return out;
}

TEST(Tlv, RoundTripsEveryObjectAsRead) {
    const unsigned start = std::random_device{}();
    std::mt19937 random(start);
    for (int round = 0; round < 300; ++round) {
        const std::string bytes = RandomObjects(random, 0);
        std::vector<TlvObject> objects;
        TlvReport report;
        ASSERT_EQ(ReadTlv(bytes, {}, objects, report), TlvFault::None)
            << "generator start " << start << ": " << TlvFaultText(report);
        ASSERT_EQ(WriteTlv(objects), bytes) << "generator start " << start << ", case " << round;
    }
}

}  // namespace
}  // namespace keymint
