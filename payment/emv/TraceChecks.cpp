// SPDX-License-Identifier: Apache-2.0
#include "payment/emv/TraceChecks.h"

#include <algorithm>
#include <set>
#include <utility>

#include "codecs/UTHHexUtilities.h"
#include "payment/emv/Apdu.h"
#include "payment/emv/CryptogramTlv.h"
#include "payment/emv/EmvBits.h"
#include "payment/emv/EmvDate.h"

namespace keymint {
namespace {

// Judges the transaction of a trace that has already been read into exchanges, giving six verdicts
// with their reasons. An index of the exchanges that matter is built first, and the checks then
// run one after another, sharing results through the report. The order counts: the data object
// list check splits the terminal's data into entries, which the authentication, cryptogram and TVR
// checks look up, and the authentication check leaves the recovered CDA cryptogram and its verdict
// for the two after it. Evidence that is absent gives "not run", while evidence that contradicts
// gives "failed".
const std::string kOk("\x90\x00", 2);

// Adds a plain "s" for every count but 1, so 0 gives "0 bytes"; pass only words with a regular
// plural.
std::string CountWords(std::size_t n, const char* one) {
    return std::to_string(n) + " " + one + (n == 1 ? "" : "s");
}

// "a, b and c"
std::string JoinedList(const std::vector<std::string>& parts, const char* last = " and ") {
    std::string text;
    // The separator goes before each part but the first. With three parts, i = 1 gets ", " and i =
    // 2 gets last, since 2 + 1 equals the size. A single part meets the i == 0 case first and
    // stands alone.
    for (std::size_t i = 0; i < parts.size(); ++i)
        text += (i == 0 ? "" : i + 1 == parts.size() ? last : ", ") + parts[i];
    return text;
}

// The transaction as the checks look at it.
class CheckedTransaction {
public:
    // Keeps pointers into report.exchanges and copies nothing, so that vector must not grow or be
    // replaced while this object lives. The checks write only to other fields of the report.
    explicit CheckedTransaction(const TraceReport& report) {
        for (std::size_t i = report.transactionFirst; i < report.exchanges.size(); ++i) {
            const TraceExchange& ex = report.exchanges[i];
            // Compares both bytes, so an unanswered command (empty sw) and a 61 xx answer both
            // count as not ok.
            const bool ok = ex.sw == kOk;
            if (ex.ins == kInsSelect && ok && FSelect == nullptr) FSelect = &ex;
            // GET PROCESSING OPTIONS is kept twice: the first one sent, for the PDOL data it
            // carried, and the first one answered 90 00, for the card's objects. If the first is
            // refused with 69 85 and a second succeeds, the two pointers differ.
            if (ex.ins == kInsGetProcessingOptions && FGpo == nullptr) FGpo = &ex;
            if (ex.ins == kInsGetProcessingOptions && ok && (FGpoAnswered == nullptr))
                FGpoAnswered = &ex;
            if (ex.isReadRecord && ok) FRecords.push_back(&ex);
            if (ex.ins == kInsGetData && ok) FGetData.push_back(&ex);
            if (ex.ins == kInsInternalAuthenticate && ok && FInternal == nullptr) FInternal = &ex;
            // Kept whatever the status word, because position matters: the first is paired with
            // CDOL1 and the second with CDOL2. Dropping a refused one would shift the pairing.
            if (ex.isGenerateAc) FGenerateAcs.push_back(&ex);
            // Refused ones are kept too, since a status word other than 90 00 is the evidence for
            // TVR byte 5 bit 7.
            if (ex.ins == kInsExternalAuthenticate) FExternal.push_back(&ex);
        }
    }
    // The card's object: from the SELECT's answer, GET PROCESSING OPTIONS'
    // answer, the records, GET DATA's answers; nullptr for none.
    const TlvObject* Card(std::uint32_t tag) const {
        // The first match wins, in this order: SELECT, GET PROCESSING OPTIONS, records, GET DATA.
        // A tag held by two records therefore gives the value of the one read earlier in the
        // trace.
        for (const TraceExchange* ex : {FSelect, FGpoAnswered})
            if (ex != nullptr)
                if (const TlvObject* found = FindTlv(ex->objects, tag)) return found;
        for (const auto* list : {&FRecords, &FGetData})
            for (const TraceExchange* ex : *list)
                if (const TlvObject* found = FindTlv(ex->objects, tag)) return found;
        return nullptr;
    }
    // An absent object and one with an empty value both come back as an empty string; use Card
    // where the difference matters.
    std::string CardValue(std::uint32_t tag) const {
        const TlvObject* found = Card(tag);
        return found == nullptr ? std::string() : found->value;
    }
    const TraceExchange* select() const { return FSelect; }
    const TraceExchange* gpo() const { return FGpo; }
    const TraceExchange* gpoAnswered() const { return FGpoAnswered; }
    const std::vector<const TraceExchange*>& records() const { return FRecords; }
    const TraceExchange* internal() const { return FInternal; }
    const std::vector<const TraceExchange*>& generateAcs() const { return FGenerateAcs; }
    const std::vector<const TraceExchange*>& external() const { return FExternal; }

private:
    const TraceExchange* FSelect = nullptr;
    const TraceExchange* FGpo = nullptr;
    const TraceExchange* FGpoAnswered = nullptr;
    std::vector<const TraceExchange*> FRecords;
    std::vector<const TraceExchange*> FGetData;
    const TraceExchange* FInternal = nullptr;
    std::vector<const TraceExchange*> FGenerateAcs;
    std::vector<const TraceExchange*> FExternal;
};

TraceCheck Verdict(TraceCheckId id, OdaVerdict verdict, std::string why) {
    return {id, verdict, std::move(why)};
}

// ---- records

TraceCheck CheckRecords(const CheckedTransaction& tx) {
    const TraceCheckId id = TraceCheckId::Records;
    if (tx.gpoAnswered() == nullptr)
        return Verdict(id, OdaVerdict::NotRun, "GET PROCESSING OPTIONS was not answered 90 00");
    const TlvObject* afl = FindTlv(tx.gpoAnswered()->objects, 0x94);
    if (afl == nullptr)
        return Verdict(id, OdaVerdict::NotRun,
                       "the answer to GET PROCESSING OPTIONS holds no AFL 94");
    const std::string& v = afl->value;
    // An AFL is a row of 4-byte entries. This test also lets the loop below read v[i + 2] without
    // a bounds check.
    if (v.empty() || v.size() % 4 != 0)
        return Verdict(id, OdaVerdict::Failed,
                       "the AFL 94 has " + CountWords(v.size(), "byte") + ", not a multiple of 4");
    // A set, so neither the order of the reads nor a record read twice affects the verdict.
    std::set<std::pair<unsigned, unsigned>> read;
    for (const TraceExchange* ex : tx.records()) read.insert({ex->sfi, ex->record});
    std::vector<std::string> missing;
    std::size_t named = 0;
    for (std::size_t i = 0; i < v.size(); i += 4) {
        // The SFI sits in the upper five bits. Entry 10 01 03 00 gives 0x10 >> 3 = SFI 2, records
        // 1 to 3, and adds 3 to named. The fourth byte plays no part in this check.
        const unsigned sfi = static_cast<std::uint8_t>(v[i]) >> 3;
        const unsigned first = static_cast<std::uint8_t>(v[i + 1]);
        const unsigned last = static_cast<std::uint8_t>(v[i + 2]);
        // One malformed entry ends the check at once, even if earlier entries were fine, since the
        // list of records to expect can't be relied on.
        if (sfi == 0 || sfi > 30 || first == 0 || last < first)
            return Verdict(id, OdaVerdict::Failed,
                           "the AFL 94's entry " + std::to_string(i / 4 + 1) + " (" +
                               BytesToHex(v.substr(i, 4)) +
                               ") is not an SFI of 1 to 30 with its first and last record");
        // r is wider than a byte on purpose: with last = 255 the loop must reach 256 to end, where
        // an 8-bit counter would wrap to 0 and run on.
        for (unsigned r = first; r <= last; ++r, ++named)
            if (read.count({sfi, r}) == 0)
                missing.push_back("SFI " + std::to_string(sfi) + " record " + std::to_string(r));
    }
    if (!missing.empty())
        return Verdict(id, OdaVerdict::Failed, JoinedList(missing, ", ") + " not read");
    return Verdict(id, OdaVerdict::Passed,
                   "the " + CountWords(named, "record") + " that the AFL 94 names " +
                       (named == 1 ? "was" : "were") + " read");
}

// ---- data object lists

// The data a command sent for its list: GET PROCESSING OPTIONS' in template 83.
std::string SentData(const TraceExchange& ex) {
    std::string data = CommandData(ex.command);
    // The other commands send the list's data bare, so only this one needs unwrapping.
    if (ex.ins != kInsGetProcessingOptions) return data;
    std::vector<TlvObject> objects;
    TlvReport report;
    // Unwraps only when the data is exactly one object with tag 83: 83 02 12 34 gives 12 34, and
    // 83 00 gives an empty string. Anything else is returned whole, so the length comparison sees
    // what was really sent.
    if (ReadTlv(data, {}, objects, report) == TlvFault::None && objects.size() == 1 &&
        objects[0].tag == 0x83)
        return objects[0].value;
    return data;
}

// Compares each list the card gave with the data of the command that answers to it, and fills
// report.dolLists. SentValue and FindList read from there, so this must run before the
// authentication, cryptogram and TVR checks.
TraceCheck CheckDols(const CheckedTransaction& tx, TraceReport& report) {
    const TraceCheckId id = TraceCheckId::DataObjectLists;
    struct Pair {
        const char* list;
        std::uint32_t tag;
        const TraceExchange* sent;
    };
    const auto& acs = tx.generateAcs();
    // A null sender means the trace has no such command. The GENERATE ACs are matched to their
    // lists by position alone.
    const Pair pairs[] = {
        {"PDOL", 0x9F38, tx.gpo()},
        {"CDOL1", 0x8C, acs.empty() ? nullptr : acs[0]},
        {"CDOL2", 0x8D, acs.size() < 2 ? nullptr : acs[1]},
    };
    std::vector<std::string> faults, agreed, notCompared;
    for (const Pair& pair : pairs) {
        const TlvObject* dol = tx.Card(pair.tag);
        const std::string what = std::string(pair.list) + " " + TagText(pair.tag);
        // A missing CDOL leaves nothing to compare with, but a missing PDOL still does: the
        // terminal then has to send no data, so entries stays empty and the comparison goes on.
        if (pair.sent == nullptr || (dol == nullptr && pair.tag != 0x9F38)) {
            notCompared.push_back(pair.list);
            continue;
        }
        TraceDolList list;
        list.list = pair.list;
        list.tag = pair.tag;
        list.exchange = pair.sent->number;
        list.data = SentData(*pair.sent);
        std::vector<DolEntry> entries;
        if (dol != nullptr) {
            TlvReport dolReport;
            if (ReadDol(dol->value, entries, dolReport) != TlvFault::None) {
                // A list that can't be read is a fault and adds nothing to report.dolLists, so
                // FindList later returns nullptr for it.
                faults.push_back("the " + what + " cannot be read: " + TlvFaultText(dolReport));
                continue;
            }
        }
        list.asked = DolDataLength(entries);
        list.agrees = list.asked == list.data.size();
        // Splitting needs the exact length. When the lengths differ, pieces stays empty, and later
        // lookups by tag find nothing instead of values cut at wrong offsets.
        if (list.agrees) SplitDolData(entries, list.data, list.pieces);
        const std::string sender = pair.tag == 0x9F38
                                       ? std::string("GET PROCESSING OPTIONS")
                                       : "GENERATE AC " + std::string(pair.tag == 0x8C ? "1" : "2");
        // With a CDOL1 that asks for 29 bytes and 33 sent, the fault reads "CDOL1 asks for 29
        // bytes; GENERATE AC 1 sent 33".
        if (list.agrees)
            agreed.push_back(std::string(pair.list) + " " + CountWords(list.asked, "byte"));
        else
            faults.push_back(std::string(pair.list) + " asks for " +
                             CountWords(list.asked, "byte") + "; " + sender + " sent " +
                             std::to_string(list.data.size()));
        // Added even when the lengths disagree: the raw data is still shown and still goes into
        // the authentication input.
        report.dolLists.push_back(std::move(list));
    }
    // One fault fails the whole check, whatever the other lists did.
    if (!faults.empty()) return Verdict(id, OdaVerdict::Failed, JoinedList(faults, "; "));
    if (agreed.empty())
        return Verdict(
            id, OdaVerdict::NotRun,
            "no list to compare: the trace sends none of the PDOL, CDOL1 and CDOL2 data");
    return Verdict(id, OdaVerdict::Passed,
                   JoinedList(agreed) + ": the data sent has the length asked");
}

// The value of tag in a list's data as sent; empty when the list did not
// agree or has no such entry.
std::string SentValue(const TraceReport& report, const char* list, std::uint32_t tag) {
    // If a list names the tag twice, the first piece is returned.
    for (const TraceDolList& dol : report.dolLists)
        if (dol.list == list)
            for (const DolPiece& piece : dol.pieces)
                if (piece.entry.tag == tag) return piece.value;
    return {};
}

// The pointer goes into report.dolLists and holds only until that vector changes, so call this
// after CheckDols has finished. A list that is found may still disagree and have no pieces.
const TraceDolList* FindList(const TraceReport& report, const char* list) {
    for (const TraceDolList& dol : report.dolLists)
        if (dol.list == list) return &dol;
    return nullptr;
}

// ---- offline data authentication

// The terminal's objects of a list's data, as objects.
void AddSentObjects(const TraceReport& report, const char* list, std::vector<TlvObject>& objects) {
    // Adds nothing when the list is absent or could not be split.
    if (const TraceDolList* dol = FindList(report, list))
        for (const DolPiece& piece : dol->pieces)
            objects.push_back(MakeTlv(piece.entry.tag, piece.value));
}

// A null exchange adds nothing, so callers may pass select() or gpoAnswered() without testing
// them.
void AddObjects(const TraceExchange* ex, std::vector<TlvObject>& objects) {
    if (ex != nullptr) objects.insert(objects.end(), ex->objects.begin(), ex->objects.end());
}

// Works out the method from the trace, CDA before DDA before SDA, gathers the card's and the
// terminal's objects for it and hands them to RunOda. The result stays in report.oda, where
// CheckCryptogram finds the CDA cryptogram and CheckTvr the method.
TraceCheck CheckOda(const CheckedTransaction& tx, const TraceOptions& options,
                    TraceReport& report) {
    const TraceCheckId id = TraceCheckId::OfflineDataAuthentication;
    const auto& acs = tx.generateAcs();
    // The first GENERATE AC that asks for CDA decides; a later one that asks for it too is not
    // checked.
    const auto cdaAt = std::find_if(acs.begin(), acs.end(), [](auto* ex) { return ex->cda; });
    const std::string aip = tx.CardValue(0x82);
    OdaInput input;
    input.methodGiven = true;
    if (cdaAt != acs.end()) {
        input.method = OdaMethod::Cda;
        const bool second = cdaAt != acs.begin();
        AddObjects(*cdaAt, input.objects);
        // The data sent with this GENERATE AC goes in ahead of the older CDOL1 data, so a lookup
        // that takes the first match gets the newer value of a tag that is in both lists.
        AddSentObjects(report, second ? "CDOL2" : "CDOL1", input.objects);
        if (second) AddSentObjects(report, "CDOL1", input.objects);
        input.sentDataGiven = true;
        // The raw list data is passed on as sent, whether or not it could be split. For CDA on the
        // first GENERATE AC, cdol2Data stays empty.
        if (const TraceDolList* pdol = FindList(report, "PDOL")) input.pdolData = pdol->data;
        if (const TraceDolList* cdol1 = FindList(report, "CDOL1")) input.cdol1Data = cdol1->data;
        if (second)
            if (const TraceDolList* cdol2 = FindList(report, "CDOL2"))
                input.cdol2Data = cdol2->data;
    } else if (tx.internal() != nullptr) {
        input.method = OdaMethod::Dda;
        AddObjects(tx.internal(), input.objects);
        AddSentObjects(report, "CDOL1", input.objects);
        input.ddolDataGiven = true;
        // The data of INTERNAL AUTHENTICATE is the DDOL data, taken as sent without being split by
        // a list.
        input.ddolData = CommandData(tx.internal()->command);
    } else if (!aip.empty() && (static_cast<std::uint8_t>(aip[0]) & 0x40) != 0 &&
               tx.Card(0x93) != nullptr) {
        // SDA has no command of its own to show in a trace, so it is inferred from two signs: the
        // AIP's first byte has bit 7 (0x40), as in 5C 00, and the card gave the signed static data
        // 93.
        input.method = OdaMethod::Sda;
        AddSentObjects(report, "CDOL1", input.objects);
    } else {
        return Verdict(id, OdaVerdict::NotRun, "the trace shows none");
    }
    const std::string method = OdaMethodName(input.method);
    AddSentObjects(report, "PDOL", input.objects);
    AddObjects(tx.select(), input.objects);
    AddObjects(tx.gpoAnswered(), input.objects);
    // Records go in as their raw answers with SFI and number, in the order they were read.
    for (const TraceExchange* ex : tx.records())
        input.records.push_back({ex->sfi, ex->record, ex->response});
    input.caKeys = options.caKeys;
    input.date = options.date;
    input.today = options.today;
    std::string problem;
    if (!RunOda(input, report.oda, problem)) {
        // Clears whatever RunOda left behind. odaRan stays false, so CheckTvr holds no TVR bit
        // against this failure.
        report.oda = {};
        return Verdict(id, OdaVerdict::Failed, method + ": " + problem);
    }
    // An unknown CA key says nothing against the card, so this is "not run". report.oda keeps what
    // was found, but odaRan stays false.
    if (!report.oda.unknownCaKey.empty())
        return Verdict(id, OdaVerdict::NotRun,
                       method + ": CA key " + report.oda.unknownCaKey + " is not known");
    // Means that the chain was worked through, not that it passed; the verdict follows.
    report.odaRan = true;
    if (report.oda.authenticated)
        return Verdict(id, OdaVerdict::Passed, method + ": every step passed");
    return Verdict(id, OdaVerdict::Failed, method + ": " + OdaFailureText(report.oda));
}

// ---- application cryptogram

// The PAN's digits of 5A (cn: padded with F).
std::string PanOf(const std::string& pan) {
    // Removes the spaces of the hex text and the F padding: bytes 12 34 5F give "12345". The
    // sequence number goes through here too, and byte 01 gives "01".
    std::string digits;
    for (const char c : BytesToHex(pan))
        if (c != ' ' && c != 'F') digits += c;
    return digits;
}

// Gathers the data the first GENERATE AC's cryptogram was made over, then has SearchRecipes try it
// under the issuer master key. Whatever is lacking or unreadable on the way gives "not run"; only
// a completed search without a match fails.
TraceCheck CheckCryptogram(const CheckedTransaction& tx, const TraceOptions& options,
                           TraceReport& report) {
    const TraceCheckId id = TraceCheckId::ApplicationCryptogram;
    if (options.imk.empty()) return Verdict(id, OdaVerdict::NotRun, "no issuer master key given");
    if (tx.generateAcs().empty())
        return Verdict(id, OdaVerdict::NotRun, "the transaction has no GENERATE AC");
    const TraceExchange& ac = *tx.generateAcs().front();
    if (ac.sw != kOk)
        return Verdict(id, OdaVerdict::NotRun, "the first GENERATE AC was not answered 90 00");
    std::string cryptogram;
    if (ac.cda) {
        // With CDA the cryptogram travels inside the signed data, so it comes from what CheckOda
        // recovered. That is the same exchange, because CheckOda takes the first GENERATE AC
        // asking for CDA and this is the first of all.
        cryptogram = report.oda.cryptogram;
        if (cryptogram.empty())
            return Verdict(id, OdaVerdict::NotRun,
                           "CDA: the cryptogram is inside the signed dynamic data 9F4B, which was "
                           "not recovered");
    } else if (const TlvObject* found = FindTlv(ac.objects, 0x9F26)) {
        cryptogram = found->value;
    }
    if (cryptogram.size() != kCryptogramBytes)
        return Verdict(id, OdaVerdict::NotRun,
                       "the first GENERATE AC's answer holds no cryptogram 9F26 of 8 bytes");
    // Empty pieces also cover a CDOL1 whose length did not agree.
    if (FindList(report, "CDOL1") == nullptr || FindList(report, "CDOL1")->pieces.empty())
        return Verdict(id, OdaVerdict::NotRun,
                       "the CDOL1 data cannot be split into its entries by the CDOL1 8C");
    // The objects come from three places: the terminal's values from the CDOL1 data as sent, the
    // AIP 82 from the card, and the ATC 9F36 and issuer application data 9F10 from this answer.
    // Absent values are left out, and ReadCardData judges what remains.
    std::vector<TlvObject> objects;
    for (const std::uint32_t tag :
         {0x9F02u, 0x9F03u, 0x9F1Au, 0x95u, 0x5F2Au, 0x9Au, 0x9Cu, 0x9F37u})
        if (const std::string value = SentValue(report, "CDOL1", tag); !value.empty())
            objects.push_back(MakeTlv(tag, value));
    if (const TlvObject* aip = tx.Card(0x82)) objects.push_back(MakeTlv(0x82, aip->value));
    for (const std::uint32_t tag : {0x9F36u, 0x9F10u})
        if (const TlvObject* found = FindTlv(ac.objects, tag))
            objects.push_back(MakeTlv(tag, found->value));
    CryptogramInput input;
    CardDataReport dataReport;
    if (ReadCardData(WriteTlv(objects), input.card, dataReport) != CardDataFault::None)
        return Verdict(id, OdaVerdict::NotRun, "the data: " + CardDataFaultText(dataReport));
    if (tx.Card(0x5A) == nullptr)
        return Verdict(id, OdaVerdict::NotRun, "the card's PAN 5A is not in the trace");
    input.fromImk = true;
    input.pan = PanOf(tx.CardValue(0x5A));
    const std::string psn = tx.CardValue(0x5F34);
    // A one-byte 5F34 becomes two digits; if it is absent or has another length, "00" is used.
    input.psn = psn.size() == 1 ? PanOf(psn) : "00";
    input.fromObjects = true;
    input.session.atc = input.card.atc;
    input.session.un = input.card.un;
    // Set only after the early returns above, so none of them leaves a copy of the key in input.
    input.masterKey = options.imk;
    RecipeSearch search;
    std::string problem;
    // The result is kept in a variable so that Wipe runs before either return; returning straight
    // from a failed search would leave the master key copy in input.
    const bool searched = SearchRecipes(input, cryptogram, options.kcvMethod, search, problem);
    input.Wipe();
    if (!searched) return Verdict(id, OdaVerdict::NotRun, problem);
    report.cryptogramMatches = search.matches;
    const std::string which = ac.cda ? "CDA's cryptogram" : "9F26";
    if (search.matches.empty())
        return Verdict(id, OdaVerdict::Failed, which + ": " + NoMatchText(search));
    return Verdict(id, OdaVerdict::Passed, "made by: " + MatchVersionsText(search.matches));
}

// ---- terminal verification results

// YYMMDD as a number YYYYMMDD (payment/emv/EmvDate's years); -1 for no date.
long DateNumber(const std::string& bcd) {
    EmvDate date;
    std::string problem;
    // Callers test for a result above 0, so a missing or unreadable date skips the comparison.
    if (!ReadEmvDate(bcd, date, problem)) return -1;
    // 31 December 2025 becomes 20251231, so comparing two numbers compares the dates, across
    // centuries too.
    return date.year * 10000L + date.month * 100L + date.day;
}

std::string DateDigits(const std::string& bytes) {
    // Bytes 25 12 31 give "251231".
    std::string text = BytesToHex(bytes);
    text.erase(std::remove(text.begin(), text.end(), ' '), text.end());
    return text;
}

// The dictionary's words for one TVR bit: "offline data authentication was
// not performed".
std::string TvrBitText(std::size_t byte, int bit) {
    // Builds a TVR with just this bit set and lets ExplainEmvValue word it: byte 1 bit 8 gives 80
    // 00 00 00 00. Bytes count from 1 to 5, and bit 8 is the highest.
    std::string tvr(5, '\0');
    tvr[byte - 1] = static_cast<char>(1 << (bit - 1));
    std::vector<EmvBitLine> lines;
    std::string problem;
    ExplainEmvValue(0x95, tvr, lines, problem);
    std::string text = lines.empty() ? std::string() : lines.front().text;
    if (!text.empty() && text[0] >= 'A' && text[0] <= 'Z')
        text[0] = static_cast<char>(text[0] + 32);
    return text;
}

// Compares the bits of one GENERATE AC's TVR. It holds references to the TVR and to the list of
// contradictions, so both must outlive it, and the TVR must have 5 bytes because Bit indexes it
// unchecked.
struct TvrCheck {
    const std::string& tvr;
    std::size_t generateAc;
    std::vector<TvrContradiction>& found;
    std::size_t compared = 0;

    // The bit against what it should be; why says what the trace shows.
    void Bit(std::size_t byte, int bit, bool expected, const std::string& why) {
        ++compared;
        // For byte 2 bit 7 this is tvr[1] >> 6 & 1, so a byte of 40 gives 1.
        const bool set = (static_cast<std::uint8_t>(tvr[byte - 1]) >> (bit - 1) & 1) != 0;
        if (set == expected) return;
        found.push_back({generateAc, "byte " + std::to_string(byte) + " bit " + std::to_string(bit),
                         TvrBitText(byte, bit), set, why});
    }
};

std::string TvrContradictionText(const TvrContradiction& c) {
    return "GENERATE AC " + std::to_string(c.generateAc) + ": " + c.place + " (" + c.bit +
           "): " + c.why;
}

// Works out, for each of the first two GENERATE ACs, which TVR bits the trace can settle and
// compares only those. It needs the split lists of CheckDols and the verdict of CheckOda.
TraceCheck CheckTvr(const CheckedTransaction& tx, const TraceCheck& oda, TraceReport& report) {
    const TraceCheckId id = TraceCheckId::TerminalVerificationResults;
    const auto& acs = tx.generateAcs();
    std::vector<std::string> carried;
    std::size_t compared = 0;
    // The index of the first GENERATE AC with CDA, or acs.size() when there is none, which makes
    // the test odaFirstAc < k below false for every k.
    const std::size_t odaFirstAc = [&] {
        for (std::size_t i = 0; i < acs.size(); ++i)
            if (acs[i]->cda) return i;
        return acs.size();
    }();
    for (std::size_t k = 0; k < acs.size() && k < 2; ++k) {
        const char* list = k == 0 ? "CDOL1" : "CDOL2";
        const std::string tvr = SentValue(report, list, 0x95);
        // A list that was not split, or has no TVR entry, gives an empty value and is passed over;
        // it is then not named in the verdict either.
        if (tvr.size() != 5) continue;
        const TraceExchange& ac = *acs[k];
        carried.push_back(std::to_string(k + 1));
        TvrCheck check{tvr, k + 1, report.tvr};
        const bool internalBefore = tx.internal() != nullptr && tx.internal()->number < ac.number;
        // Looked at only when the bit is set, so a comparison here is a contradiction each time. A
        // clear bit is not counted among the bits checked.
        if ((tvr[0] & 0x80) != 0 && (internalBefore || ac.cda))
            check.Bit(1, 8, false,
                      internalBefore ? "INTERNAL AUTHENTICATE was answered 90 00"
                                     : "this GENERATE AC asks for CDA");
        if (oda.verdict != OdaVerdict::NotRun && report.odaRan) {
            const OdaMethod method = report.oda.method;
            // A TVR can only report what the terminal knew when it sent it. A CDA signature
            // arrives in the answer to GENERATE AC, so with CDA asked on the first (odaFirstAc =
            // 0), k = 0 is not compared and k = 1 is.
            const bool before = method == OdaMethod::Sda ||
                                (method == OdaMethod::Dda && internalBefore) ||
                                (method == OdaMethod::Cda && odaFirstAc < k);
            const int bit = method == OdaMethod::Sda ? 7 : method == OdaMethod::Dda ? 4 : 3;
            const bool failed = oda.verdict == OdaVerdict::Failed;
            if (before)
                check.Bit(1, bit, failed,
                          std::string("Keymint's check of ") + OdaMethodName(method) +
                              (failed ? " failed" : " passed"));
        }
        std::string date = SentValue(report, list, 0x9A);
        // When CDOL2's data has no 9A, the date sent with CDOL1 stands for the same transaction.
        if (date.empty()) date = SentValue(report, "CDOL1", 0x9A);
        const long today = DateNumber(date);
        const std::string expiry = tx.CardValue(0x5F24);
        const std::string effective = tx.CardValue(0x5F25);
        // The expiry day itself is still valid: with 5F24 at 251231, a 9A of 251231 expects the
        // bit clear and 260101 expects it set.
        if (today > 0 && DateNumber(expiry) > 0)
            check.Bit(2, 7, today > DateNumber(expiry),
                      "5F24 says " + DateDigits(expiry) + ", the transaction date 9A is " +
                          DateDigits(date));
        // The card is already effective on the day 5F25 names, so equal dates expect the bit
        // clear.
        if (today > 0 && DateNumber(effective) > 0)
            check.Bit(2, 6, today < DateNumber(effective),
                      "5F25 says " + DateDigits(effective) + ", the transaction date 9A is " +
                          DateDigits(date));
        if (k == 1) {
            const TraceExchange* external = nullptr;
            // Each match overwrites the one before, so the last EXTERNAL AUTHENTICATE answered
            // ahead of the second GENERATE AC decides. An answer of 63 00 expects the bit set.
            for (const TraceExchange* ex : tx.external())
                if (ex->number < ac.number && ex->answered) external = ex;
            if (external != nullptr)
                check.Bit(5, 7, external->sw != kOk,
                          "EXTERNAL AUTHENTICATE was answered " + BytesToHex(external->sw));
        }
        compared += check.compared;
    }
    if (carried.empty())
        return Verdict(id, OdaVerdict::NotRun, "no GENERATE AC sent a TVR 95 in its data");
    if (!report.tvr.empty()) {
        std::vector<std::string> texts;
        for (const TvrContradiction& c : report.tvr) texts.push_back(TvrContradictionText(c));
        return Verdict(id, OdaVerdict::Failed, JoinedList(texts, "; "));
    }
    // The reason gives the number of bits because a pass may rest on few, or on none when the
    // trace settles nothing.
    return Verdict(id, OdaVerdict::Passed,
                   "the TVR of GENERATE AC " + JoinedList(carried) + " agrees with the trace in " +
                       CountWords(compared, "bit") + " checked");
}

// ---- application transaction counter

TraceCheck CheckAtc(const CheckedTransaction& tx) {
    const TraceCheckId id = TraceCheckId::ApplicationTransactionCounter;
    std::vector<std::string> seen;
    std::string first;
    bool same = true;
    for (std::size_t k = 0; k < tx.generateAcs().size(); ++k) {
        const TraceExchange& ac = *tx.generateAcs()[k];
        // An answer without an ATC is left out of the comparison, but the numbering by k still
        // shows each one's place in the transaction.
        if (ac.atc.empty()) continue;
        if (first.empty()) first = ac.atc;
        // Every ATC is held against the first one found. Answers 00 01 and 00 02 fail, and the
        // reason lists both.
        same = same && ac.atc == first;
        seen.push_back("GENERATE AC " + std::to_string(k + 1) + " answered ATC " +
                       BytesToHex(ac.atc));
    }
    if (seen.empty())
        return Verdict(id, OdaVerdict::NotRun, "no GENERATE AC answer holds an ATC 9F36");
    if (!same) return Verdict(id, OdaVerdict::Failed, JoinedList(seen, ", "));
    return Verdict(
        id, OdaVerdict::Passed,
        "ATC " + BytesToHex(first) + " in " +
            (seen.size() == 1 ? std::string("the one GENERATE AC answer")
                              : "all " + std::to_string(seen.size()) + " GENERATE AC answers"));
}

}  // namespace

// Expects exchanges and transactionFirst to be filled and checks to be empty. It leaves
// report.passed untouched, so the caller has to derive that from the verdicts.
void CheckTraceTransaction(const TraceOptions& options, TraceReport& report) {
    const CheckedTransaction tx(report);
    report.checks.push_back(CheckRecords(tx));
    report.checks.push_back(CheckDols(tx, report));
    report.checks.push_back(CheckOda(tx, options, report));
    report.checks.push_back(CheckCryptogram(tx, options, report));
    // Index 2 is the authentication check only if checks started empty and the order above is
    // kept. It is copied so that no reference into the vector is held while more checks are
    // appended.
    const TraceCheck oda = report.checks[2];
    report.checks.push_back(CheckTvr(tx, oda, report));
    report.checks.push_back(CheckAtc(tx));
}

}  // namespace keymint
