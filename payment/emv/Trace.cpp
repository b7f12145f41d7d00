// SPDX-License-Identifier: Apache-2.0
#include "payment/emv/Trace.h"

#include "cipher/SecureWipe.h"
#include "codecs/UTHHexUtilities.h"
#include "payment/emv/Apdu.h"
#include "payment/emv/EmvBits.h"
#include "payment/emv/EmvTags.h"
#include "payment/emv/TraceChecks.h"

namespace keymint {
namespace {

// Decodes the command and answer pairs of a card trace and runs the transaction checks over them.
// RunTrace lets ReadTraceText split the text, and Decode then turns each raw exchange into a
// report entry: the command first, then the status word, the answer's objects and, for GENERATE
// AC, the cryptogram type and counter. FindTransaction needs the finished list to pick the last
// application SELECT, and the checks run after it. Raw exchanges are used up on the way. Bytes
// past the end of a command read as 0, so a short one is still described.
std::uint8_t ApduByte(const std::string& bytes, std::size_t i) {
    return i < bytes.size() ? static_cast<std::uint8_t>(bytes[i]) : 0;
}

std::string Plural(std::size_t n, const char* one) {
    return std::to_string(n) + " " + one + (n == 1 ? "" : "s");
}

// Bytes of 80 and above fail whether char is signed (negative, below 20) or not (above 7E). Empty
// input counts as not printable.
bool Printable(const std::string& bytes) {
    for (const char c : bytes)
        if (c < 0x20 || c > 0x7E) return false;
    return !bytes.empty();
}

// A format 1 answer (80) taken apart into the elements that a format 2
// answer (77) would name: GET PROCESSING OPTIONS 82 94; GENERATE AC 9F27
// 9F36 9F26 and 9F10 when there is more; INTERNAL AUTHENTICATE 9F4B.
void SplitFormat1(std::uint8_t ins, TraceExchange& ex) {
    if (ex.objects.empty() || ex.objects.front().tag != 0x80) return;
    // Stays valid through the loop below, which adds to this object's children and not to
    // ex.objects.
    TlvObject& format1 = ex.objects.front();
    const std::string& v = format1.value;
    struct Part {
        std::uint32_t tag;
        std::size_t size;  // 0: the rest
    };
    // The parts stand in the order of their bytes, and a part of size 0 must come last, as it
    // takes what remains. least is the sum of the fixed sizes: 1 + 2 + 8 = 11 for GENERATE AC.
    std::vector<Part> parts;
    std::size_t least = 0;
    if (ins == kInsGetProcessingOptions) {
        parts = {{0x82, 2}, {0x94, 0}};
        least = 2;
    } else if (ins == kInsGenerateAc) {
        parts = {{0x9F27, 1}, {0x9F36, 2}, {0x9F26, 8}, {0x9F10, 0}};
        least = 11;
    } else if (ins == kInsInternalAuthenticate) {
        parts = {{0x9F4B, 0}};
    } else {
        return;
    }
    if (v.size() < least) {
        ex.notes.push_back("the format 1 answer 80 has " + Plural(v.size(), "byte") +
                           ", too few for its elements");
        return;
    }
    std::size_t at = 0;
    for (const Part& part : parts) {
        // An 18-byte GENERATE AC value gives 9F27 byte 0, 9F36 bytes 1-2, 9F26 bytes 3-10 and 9F10
        // the last 7.
        const std::size_t size = part.size == 0 ? v.size() - at : part.size;
        // With exactly 11 bytes nothing is left for 9F10, so no empty element is made for it.
        if (size == 0) continue;
        TlvObject element = MakeTlv(part.tag, v.substr(at, size));
        // Points at the element's bytes in the response, since it has no tag of its own there:
        // after a leading 80 and a one-byte length, 9F36 gets 0 + 1 + 1 + 1 = 3.
        element.offset = format1.offset + format1.tagBytes + format1.lengthBytes + at;
        // The 80 object stays marked as primitive, so WriteTlv still writes its value, while
        // FindTlv looks into children without asking that mark and so finds these elements.
        format1.children.push_back(std::move(element));
        at += size;
    }
}

std::string HexOrText(const std::string& bytes) {
    return Printable(bytes) ? bytes : BytesToHex(bytes);
}

// What the command asked for, from its header and data.
void DescribeCommand(TraceExchange& ex) {
    const std::uint8_t p1 = ApduByte(ex.command, 2);
    const std::uint8_t p2 = ApduByte(ex.command, 3);
    const std::string data = CommandData(ex.command);
    switch (ex.ins) {
        case kInsSelect:
            ex.asked = HexOrText(data);
            break;
        case kInsGetProcessingOptions:
        case kInsInternalAuthenticate:
        case kInsExternalAuthenticate:
            ex.asked = ex.ins == kInsGetProcessingOptions   ? "PDOL data "
                       : ex.ins == kInsInternalAuthenticate ? "DDOL data "
                                                            : "issuer authentication data ";
            // The two bytes taken off for GET PROCESSING OPTIONS are the tag 83 and a one-byte
            // length around the PDOL data: 83 00 counts as 0 bytes. The size test keeps the
            // subtraction from wrapping.
            ex.asked += "of " + Plural(ex.ins == kInsGetProcessingOptions && data.size() >= 2
                                           ? data.size() - 2
                                           : data.size(),
                                       "byte");
            break;
        case kInsReadRecord:
            ex.isReadRecord = true;
            // The upper five bits of P2 hold the SFI: 14 gives 2. P1 is the record number.
            ex.sfi = static_cast<std::uint8_t>(p2 >> 3);
            ex.record = p1;
            ex.asked = "SFI " + std::to_string(ex.sfi) + " record " + std::to_string(ex.record);
            break;
        case kInsGetData:
            ex.asked = EmvTagLabel(static_cast<std::uint32_t>(p1 << 8 | p2));
            break;
        case kInsGenerateAc:
            ex.isGenerateAc = true;
            ex.requested = CryptogramTypeText(p1);
            // P1 carries the cryptogram type in its top two bits and the CDA request in bit 5: 90
            // asks for an ARQC with CDA.
            ex.cda = (p1 & 0x10) != 0;
            ex.asked = ex.requested + (ex.cda ? ", CDA asked" : "");
            break;
        default:
            break;
    }
}

// VERIFY: the PIN's digits counted, then dropped from the command.
void DescribeVerify(TraceExchange& ex, std::string& command) {
    const std::uint8_t p2 = ApduByte(command, 3);
    if (p2 != 0x80) {
        ex.asked = p2 == 0x88
                       ? "enciphered PIN"
                       : "PIN (P2 " + BytesToHex(std::string(1, static_cast<char>(p2))) + ")";
        ex.command = command;
        return;
    }
    // Byte 5 is the first data byte, after CLA, INS, P1, P2 and Lc. In a plaintext PIN block its
    // high half is 2 and its low half the digit count: 24 means 4 digits. A command without data
    // reads as 0 here, and no count is given.
    const std::uint8_t control = ApduByte(command, 5);
    ex.asked = "plaintext PIN";
    if (control >> 4 == 2) ex.asked += ", " + Plural(control & 0x0F, "digit");
    // Keeps the header and Lc only, so the PIN block does not reach the report.
    ex.command = command.substr(0, 5);
    // Must follow the copy above: command refers to the raw exchange's own string.
    SecureWipe(command);
}

TraceExchange Decode(TraceRawExchange& raw, std::size_t number) {
    TraceExchange ex;
    ex.number = number;
    ex.line = raw.line;
    ex.notes = std::move(raw.notes);
    // Read before raw.command is moved from or wiped below.
    ex.ins = ApduByte(raw.command, 1);
    ex.name = ApduCommandText(ex.ins);
    if (raw.command.size() < 4)
        ex.notes.push_back("the command has " + Plural(raw.command.size(), "byte") +
                           ", fewer than its header's 4");
    if (ex.ins == kInsVerify) {
        DescribeVerify(ex, raw.command);
    } else {
        // Moved first because DescribeCommand reads ex.command; for VERIFY, DescribeVerify sets
        // that field itself.
        ex.command = std::move(raw.command);
        DescribeCommand(ex);
    }
    ex.answered = raw.answered;
    if (!raw.answered) {
        ex.status = "no answer in the trace";
        return ex;
    }
    std::string& answer = raw.answer;
    if (answer.size() < 2) {
        ex.response = std::move(answer);
        ex.status = "no status word: the answer has " + Plural(ex.response.size(), "byte");
        return ex;
    }
    // The status word is the answer's last two bytes, copied out before the resize drops them from
    // the response.
    ex.sw = answer.substr(answer.size() - 2);
    answer.resize(answer.size() - 2);
    ex.response = std::move(answer);
    ex.swValid = IsStatusWord(ApduByte(ex.sw, 0));
    ex.status = StatusWordText(ApduByte(ex.sw, 0), ApduByte(ex.sw, 1));
    if (!ex.swValid) ex.status += " (SW1 " + BytesToHex(ex.sw.substr(0, 1)) + ")";
    // GET CHALLENGE answers with a number, not with objects.
    if (!ex.response.empty() && ex.ins != kInsGetChallenge) {
        TlvReport tlv;
        // Default options, so lone length bytes above 84 are faults. Objects read before a fault
        // stay, and the steps below still use them.
        if (ReadTlv(ex.response, {}, ex.objects, tlv) != TlvFault::None) {
            ex.objectsProblem = TlvFaultText(tlv);
            ex.notes.push_back("the response does not read as objects: " + ex.objectsProblem);
        }
        SplitFormat1(ex.ins, ex);
    }
    if (ex.isGenerateAc) {
        // Relies on SplitFormat1 having run: only then is 9F27 found in a format 1 answer as it is
        // in a format 2 one. A value of another size is passed over.
        if (const TlvObject* cid = FindTlv(ex.objects, 0x9F27); cid && cid->value.size() == 1)
            ex.cid = CryptogramTypeText(static_cast<unsigned char>(cid->value[0]));
        if (const TlvObject* atc = FindTlv(ex.objects, 0x9F36); atc && atc->value.size() == 2)
            ex.atc = atc->value;
        if (!ex.cid.empty() || !ex.atc.empty()) {
            ex.asked += "; answer: " + (ex.cid.empty() ? std::string("no 9F27") : ex.cid);
            if (!ex.atc.empty()) ex.asked += ", ATC " + BytesToHex(ex.atc);
        }
    }
    return ex;
}

// Selecting one of these directories, contact or contactless, lists applications and does not
// choose one, so it must not count as the transaction's start.
bool IsPaymentSystemDirectory(const std::string& name) {
    return name == "1PAY.SYS.DDF01" || name == "2PAY.SYS.DDF01";
}

// The last SELECT of an application answered 90 00.
void FindTransaction(TraceReport& report) {
    for (std::size_t i = report.exchanges.size(); i-- > 0;) {
        const TraceExchange& ex = report.exchanges[i];
        // The length is given because the literal holds a zero byte: without it the string would
        // end after 90 and never match.
        if (ex.ins == kInsSelect && ex.sw == std::string("\x90\x00", 2) &&
            !IsPaymentSystemDirectory(CommandData(ex.command))) {
            // An index from 0, while the exchange's number counts from 1.
            report.transactionFirst = i;
            report.applicationSelected = true;
            return;
        }
    }
    report.notes.emplace_back(
        "no application was selected: the whole trace is taken as the transaction");
}

}  // namespace

const char* TraceCheckName(TraceCheckId id) {
    switch (id) {
        case TraceCheckId::Records:
            return "records";
        case TraceCheckId::DataObjectLists:
            return "data object lists";
        case TraceCheckId::OfflineDataAuthentication:
            return "offline data authentication";
        case TraceCheckId::ApplicationCryptogram:
            return "application cryptogram";
        case TraceCheckId::TerminalVerificationResults:
            return "terminal verification results";
        case TraceCheckId::ApplicationTransactionCounter:
            return "application transaction counter";
    }
    return "";
}

bool RunTrace(const std::string& text, const TraceOptions& options, TraceReport& report,
              TraceReadError& error) {
    report = {};
    TraceReading reading;
    // False means only that the text could not be read; a failed check still returns true and
    // shows in report.passed.
    if (!ReadTraceText(text, reading, error)) return false;
    report.exchanges.reserve(reading.exchanges.size());
    for (TraceRawExchange& raw : reading.exchanges) {
        report.exchanges.push_back(Decode(raw, report.exchanges.size() + 1));
        // Lets go of what Decode left behind, so that the raw and decoded traces are not both held
        // in full.
        raw = {};
    }
    reading.exchanges.clear();
    report.skippedLines = reading.skippedLines;
    if (report.skippedLines > 0)
        report.notes.push_back(Plural(report.skippedLines, "line") +
                               " skipped: not a command or response");
    FindTransaction(report);
    CheckTraceTransaction(options, report);
    // Only a Failed verdict clears passed; other verdicts leave it as it was.
    for (const TraceCheck& check : report.checks)
        if (check.verdict == OdaVerdict::Failed) report.passed = false;
    return true;
}

}  // namespace keymint
