// SPDX-License-Identifier: Apache-2.0
#pragma once

// A DDA transaction made in the tests, as a terminal and a card would
// exchange it, and printed in every shape of trace that the reader takes.
// The card is OdaChain.h's (keys generated here), with a cryptogram by the
// visa-10 recipe under kTraceImk:
//
//    1  SELECT 1PAY.SYS.DDF01                  the directory, not the transaction
//    2  SELECT A0 00 00 09 99 10 10            FCI with the PDOL 9F1A 02
//    3  GET PROCESSING OPTIONS  83 02 07 56    format 1: AIP 38 00, AFL
//    4-8  READ RECORD  SFI 1 r1, SFI 2 r1, SFI 11 r1, SFI 3 r1-2
//    9  VERIFY  plaintext PIN 9753
//   10  INTERNAL AUTHENTICATE  1A 2B 3C 4D     format 1: 9F4B
//   11  GENERATE AC  ARQC, CDOL1 data          77: 9F27 9F36 9F26 9F10
//   12  EXTERNAL AUTHENTICATE
//   13  GENERATE AC  TC, CDOL2 data            format 1
//
// The AFL names SFI 3 records 1 and 2, unsigned; record 2 holds the name
// and the track 2 data, so that dropping it fails the records alone.

#include <string>
#include <vector>

#include "payment/emv/CryptogramRecipes.h"
#include "payment/emv/CryptogramTlv.h"
#include "tests/support/OdaChain.h"

namespace keymint::testing {

struct TraceApdu {
    std::string command;
    std::string answer;  // data and SW1 SW2; empty: not answered
};

// What a test changes in the transaction.
struct TraceFaults {
    std::string tvr1 = std::string(5, '\0');
    std::string tvr2 = std::string(5, '\0');
    bool dropRecord = false;     // SFI 3 record 2 not read
    bool shortPdolData = false;  // GET PROCESSING OPTIONS sends 1 byte of the 2 asked
    bool badSignature = false;   // 9F4B changed
    bool badCryptogram = false;  // 9F26 changed
    std::string atc2 = std::string("\x00\x01", 2);  // the second GENERATE AC's ATC
};

inline const std::string& TraceImk() {
    static const std::string imk = oda_detail::Hex("0123456789ABCDEFFEDCBA9876543210");
    return imk;
}

inline const OdaCard& TraceOdaCard() {
    static const OdaCard card = MakeOdaCard({'D', 1024, 1024, 1024, 3, 3, 3});
    return card;
}

inline std::string TracePan() { return "4761739001010010"; }

// The ARQC of the visa-10 recipe over the CDOL1 data, AIP, ATC and 9F10.
inline std::string TraceArqc(const std::string& cdol1Objects, const std::string& aip,
                             const std::string& atc, const std::string& iad) {
    CryptogramInput input;
    input.fromImk = true;
    input.masterKey = TraceImk();
    input.pan = TracePan();
    input.psn = "01";
    input.fromObjects = true;
    CardDataReport report;
    ReadCardData(cdol1Objects + Tlv(0x82, aip) + Tlv(0x9F36, atc) + Tlv(0x9F10, iad), input.card,
                 report);
    input.session.atc = input.card.atc;
    input.session.un = input.card.un;
    CryptogramRecipe recipe;
    FindCryptogramVersion("visa-10", recipe);
    CryptogramSteps steps;
    std::string problem;
    RunRecipe(recipe, input, KcvMethod::Zeros, steps, problem);
    return steps.cryptogram;
}

inline std::vector<TraceApdu> TraceTransaction(const TraceFaults& faults = {}) {
    using oda_detail::Hex;
    const OdaCard& card = TraceOdaCard();
    const auto& v = card.values;
    const std::string ok = Hex("9000");
    const OdaLayout layout = LayOut(card);
    const std::string ppse = "1PAY.SYS.DDF01";
    const std::string aid = v.at(0x4F);
    const std::string aip = v.at(0x82);
    const std::string afl = v.at(0x94) + Hex("18010200");
    const std::string cdol1 = Hex("9F02069F03069F1A0295055F2A029A039C019F3704");
    const std::string cdol2 = Hex("8A0295059F3704");
    const std::string un = v.at(0x9F37);
    const std::string cdol1Objects = Tlv(0x9F02, v.at(0x9F02)) + Tlv(0x9F03, Hex("000000000000")) +
                                     Tlv(0x9F1A, Hex("0756")) + Tlv(0x95, faults.tvr1) +
                                     Tlv(0x5F2A, Hex("0756")) + Tlv(0x9A, v.at(0x9A)) +
                                     Tlv(0x9C, Hex("00")) + Tlv(0x9F37, un);
    const std::string cdol1Data = v.at(0x9F02) + Hex("000000000000") + Hex("0756") + faults.tvr1 +
                                  Hex("0756") + v.at(0x9A) + Hex("00") + un;
    const std::string cdol2Data = Hex("3030") + faults.tvr2 + Hex("5A6B7C8D");
    const std::string iad = Hex("06010A03A00000");
    std::string arqc = TraceArqc(cdol1Objects, aip, Hex("0001"), iad);
    if (faults.badCryptogram) arqc[7] ^= 0x01;
    std::string signature = v.at(0x9F4B);
    if (faults.badSignature) signature[40] ^= 0x01;

    std::vector<TraceApdu> apdus;
    const auto select = [&](const std::string& name, const std::string& fci) {
        apdus.push_back({Hex("00A40400") + static_cast<char>(name.size()) + name + '\0',
                         Tlv(0x6F, Tlv(0x84, name) + Tlv(0xA5, fci)) + ok});
    };
    select(ppse, Tlv(0x88, Hex("01")));
    select(aid, Tlv(0x50, "TEST CARD") + Tlv(0x9F38, Hex("9F1A02")));
    const std::string pdolData = faults.shortPdolData ? Hex("07") : Hex("0756");
    const std::string gpoData = Tlv(0x83, pdolData);
    apdus.push_back({Hex("80A80000") + static_cast<char>(gpoData.size()) + gpoData + '\0',
                     Tlv(0x80, aip + afl) + ok});
    const auto readRecord = [&](int sfi, int record, const std::string& bytes) {
        apdus.push_back(
            {Hex("00B2") + static_cast<char>(record) + static_cast<char>(sfi << 3 | 4) + '\0',
             bytes + ok});
    };
    for (const OdaRecord& record : layout.records)
        readRecord(record.sfi, record.number, record.bytes);
    readRecord(3, 1, Tlv(0x70, Tlv(0x8C, cdol1) + Tlv(0x8D, cdol2) + Tlv(0x5F34, Hex("01"))));
    if (!faults.dropRecord)
        readRecord(3, 2,
                   Tlv(0x70, Tlv(0x5F20, "CARDHOLDER/TEST") +
                                 Tlv(0x57, Hex("4761739001010010D30122011234567890"))));
    apdus.push_back({Hex("0020008008249753FFFFFFFFFF"), ok});
    apdus.push_back({Hex("0088000004") + un + '\0', Tlv(0x80, signature) + ok});
    apdus.push_back({Hex("80AE80001D") + cdol1Data + '\0',
                     Tlv(0x77, Tlv(0x9F27, Hex("80")) + Tlv(0x9F36, Hex("0001")) +
                                   Tlv(0x9F26, arqc) + Tlv(0x9F10, iad)) +
                         ok});
    apdus.push_back({Hex("008200000A1122334455667788") + Hex("3030"), ok});
    apdus.push_back({Hex("80AE40000B") + cdol2Data + '\0',
                     Tlv(0x80, Hex("40") + faults.atc2 + Hex("0102030405060708") + iad) + ok});
    return apdus;
}

// The CA key of the card as a key file's line.
inline std::string TraceCaKeyLine() { return TraceOdaCard().caKeyLine; }

enum class TraceShape {
    Bare,        // 00A40400...
    Spaced,      // [time] 00 a4 04 00 ... (note), lower case
    Arrows,      // >> / <<
    LongArrows,  // --> / <--
    CApdu,       // C-APDU: / R-APDU:
    Capdu,       // CAPDU: / RAPDU:
    SendRecv,    // send: / recv:
    InOut,       // In: / Out:
    ReqRes,      // REQ / RES
    DebugLog,    // 00000012 APDU: / 00000020 SW: (the whole answer)
    Replay,      // C:COMMAND:SW:RESPONSE
};

inline std::string SpacedHex(const std::string& bytes, bool lower) {
    const char* digits = lower ? "0123456789abcdef" : "0123456789ABCDEF";
    std::string text;
    for (const char c : bytes) {
        if (!text.empty()) text += ' ';
        text += digits[static_cast<unsigned char>(c) >> 4];
        text += digits[static_cast<unsigned char>(c) & 15];
    }
    return text;
}

inline std::string TraceText(const std::vector<TraceApdu>& apdus, TraceShape shape) {
    using oda_detail::HexText;
    struct Marks {
        const char* command;
        const char* answer;
    };
    std::string text;
    if (shape == TraceShape::Replay) {
        text = "# a replay of a card\nR:3B6800000073C84013009000\n";
        for (const TraceApdu& a : apdus) {
            const std::size_t n = a.answer.size();
            text += "C:" + HexText(a.command) + ":" + HexText(a.answer.substr(n - 2)) + ":" +
                    HexText(a.answer.substr(0, n - 2)) + "\n";
        }
        return text;
    }
    Marks marks{"", ""};
    switch (shape) {
        case TraceShape::Arrows:
            marks = {">> ", "<< "};
            break;
        case TraceShape::LongArrows:
            marks = {"--> ", "<-- "};
            break;
        case TraceShape::CApdu:
            marks = {"C-APDU: ", "R-APDU: "};
            break;
        case TraceShape::Capdu:
            marks = {"CAPDU: ", "RAPDU: "};
            break;
        case TraceShape::SendRecv:
            marks = {"send: ", "recv: "};
            break;
        case TraceShape::InOut:
            marks = {"In: ", "Out: "};
            break;
        case TraceShape::ReqRes:
            marks = {"REQ ", "RES "};
            break;
        case TraceShape::DebugLog:
            marks = {"00000012 APDU: ", "00000020 SW: "};
            break;
        default:
            break;
    }
    text = shape == TraceShape::Bare ? "" : "Reader: test reader 0\n";
    std::size_t second = 0;
    for (const TraceApdu& a : apdus) {
        const bool spaced = shape != TraceShape::Bare && shape != TraceShape::ReqRes;
        const bool lower = shape == TraceShape::Spaced;
        const auto hex = [&](const std::string& bytes) {
            return spaced ? SpacedHex(bytes, lower) : HexText(bytes);
        };
        const std::string stamp = shape == TraceShape::Spaced
                                      ? "[12:00:" + std::to_string(10 + second++ % 50) + "] "
                                      : "";
        text += stamp + marks.command + hex(a.command) +
                (shape == TraceShape::Spaced ? "  (command)" : "") + "\n";
        if (!a.answer.empty()) text += stamp + marks.answer + hex(a.answer) + "\n";
    }
    return text;
}

}  // namespace keymint::testing
