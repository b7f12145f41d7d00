// SPDX-License-Identifier: Apache-2.0
#include "cli/EmvTraceReport.h"

#include "cli/EmvTree.h"
#include "codecs/UTHHexUtilities.h"
#include "payment/emv/EmvTags.h"
#include "payment/emv/EmvValues.h"

namespace keymint {
namespace {

// Upper-case hex without spaces: what scripts compare.
std::string UnspacedHex(const std::string& bytes) {
    // BytesToHex sets a blank between bytes, as in 90 00; with the blanks taken out a script gets
    // 9000. An empty value stays an empty text.
    std::string text = BytesToHex(bytes);
    std::erase(text, ' ');
    return text;
}

// The context comes from the same objects that are to be printed, so the meanings in one exchange
// or list are worded from its own objects and not from those of another. With bits false the tree
// has no bit lines and its JSON no "bits" member.
TreeStyle StyleOf(const std::vector<TlvObject>& objects, ByteFormat format) {
    return {.format = format, .bits = false, .context = ContextOf(objects)};
}

void WriteExchange(std::ostream& out, const TraceExchange& ex, ByteFormat format) {
    out << ex.number << "  " << ex.name;
    if (!ex.asked.empty()) out << "  " << ex.asked;
    // An exchange with an empty sw shows -- in its place, so the line never has a bare gap before
    // the status.
    out << "  " << (ex.sw.empty() ? std::string("--") : BytesToHex(ex.sw)) << "  " << ex.status
        << "\n";
    for (const std::string& note : ex.notes) out << "    note: " << note << "\n";
    // Level 2 puts the objects four blanks in, level with the notes above them; their children
    // start at six.
    PrintEmvTree(ex.objects, StyleOf(ex.objects, format), out, 2);
}

// The entries of a list's data, one a line as emv tlv prints an object.
void WriteDolList(std::ostream& out, const TraceDolList& list, ByteFormat format) {
    // The first size is what was really sent and the second what the list asks for, so data of 20
    // bytes against a list of 29 reads "20 of 29 bytes".
    out << "  " << list.list << " " << TagText(list.tag) << " (exchange " << list.exchange
        << "): " << list.data.size() << " of " << list.asked << " bytes\n";
    // The data of a list is bare values one after another, without tags or lengths. Each piece is
    // therefore paired with the tag of its entry again, and all the objects are made before the
    // first is printed, because StyleOf draws the context from the whole set.
    std::vector<TlvObject> objects;
    for (const DolPiece& piece : list.pieces)
        objects.push_back(MakeTlv(piece.entry.tag, piece.value));
    const TreeStyle style = StyleOf(objects, format);
    for (const TlvObject& object : objects)
        out << "    " << EmvLine(object.tag, object.value, object.constructed, style) << "\n";
}

void WriteCheck(std::ostream& out, const TraceReport& report, const TraceCheck& check,
                ByteFormat format) {
    out << TraceCheckName(check.id) << ": " << OdaVerdictName(check.verdict) << ": " << check.why
        << "\n";
    // A check carries only its id, verdict and reason; the details lie in fields of the report and
    // are chosen here by the id. They are printed whatever the verdict is. A check that falls to
    // default has its one line alone.
    switch (check.id) {
        case TraceCheckId::DataObjectLists:
            for (const TraceDolList& list : report.dolLists) WriteDolList(out, list, format);
            break;
        case TraceCheckId::OfflineDataAuthentication:
            // The steps are read only when odaRan is set; otherwise the check's own line, with its
            // reason, is all there is.
            if (!report.odaRan) break;
            for (const OdaStep& step : report.oda.steps)
                out << "  " << OdaStepName(step.id) << ": " << OdaVerdictName(step.verdict) << "\n";
            break;
        case TraceCheckId::ApplicationCryptogram:
            for (const RecipeMatch& match : report.cryptogramMatches)
                out << "  " << MatchText(match) << "\n";
            break;
        default:
            break;
    }
}

// The members set here stand in every exchange, while those added below depend on the kind of
// command, so a script has to test for them. The bytes of the command, response and SW are hex
// without blanks in any format; only the objects follow the format.
JsonValue ExchangeJson(const TraceExchange& ex, ByteFormat format) {
    JsonValue json = {{"number", ex.number},
                      {"line", ex.line},
                      {"command", ex.name},
                      {"asked", ex.asked},
                      {"command_apdu", UnspacedHex(ex.command)},
                      {"response", UnspacedHex(ex.response)},
                      {"sw", UnspacedHex(ex.sw)},
                      {"status", ex.status}};
    if (ex.isReadRecord) {
        json["sfi"] = ex.sfi;
        json["record"] = ex.record;
    }
    // These four members come as a set: for a GENERATE AC without a CID or ATC the name is still
    // there with null, which a script can tell from an empty text. cid is taken as the text it is,
    // atc is bytes and turned into hex.
    if (ex.isGenerateAc) {
        json["requested"] = ex.requested;
        json["cda"] = ex.cda;
        json["cid"] = ex.cid.empty() ? JsonValue(nullptr) : JsonValue(ex.cid);
        json["atc"] = ex.atc.empty() ? JsonValue(nullptr) : JsonValue(UnspacedHex(ex.atc));
    }
    json["notes"] = ex.notes;
    json["objects"] = EmvTreeJson(ex.objects, StyleOf(ex.objects, format));
    return json;
}

// The three members of every check come first; then one array may follow, its name depending on
// the check: "lists", "contradictions" or "made_by".
JsonValue CheckJson(const TraceReport& report, const TraceCheck& check, ByteFormat format) {
    JsonValue json = {{"check", TraceCheckName(check.id)},
                      {"verdict", OdaVerdictName(check.verdict)},
                      {"why", check.why}};
    if (check.id == TraceCheckId::DataObjectLists) {
        // Made with array() so that a report without lists gives []; a JsonValue made by default
        // would stay null if nothing were pushed. The same holds for the other arrays here.
        JsonValue lists = JsonValue::array();
        for (const TraceDolList& list : report.dolLists) {
            JsonValue entries = JsonValue::array();
            for (const DolPiece& piece : list.pieces)
                entries.push_back({{"tag", TagText(piece.entry.tag)},
                                   {"name", EmvTagName(piece.entry.tag)},
                                   {"value", FormatBytes(piece.value, format)}});
            lists.push_back({{"list", list.list},
                             {"exchange", list.exchange},
                             {"asked", list.asked},
                             {"sent", list.data.size()},
                             {"entries", entries}});
        }
        json["lists"] = lists;
    } else if (check.id == TraceCheckId::TerminalVerificationResults) {
        JsonValue bits = JsonValue::array();
        for (const TvrContradiction& c : report.tvr)
            bits.push_back({{"generate_ac", c.generateAc},
                            {"place", c.place},
                            {"bit", c.bit},
                            {"set", c.set},
                            {"why", c.why}});
        json["contradictions"] = bits;
    } else if (check.id == TraceCheckId::ApplicationCryptogram) {
        JsonValue made = JsonValue::array();
        for (const RecipeMatch& match : report.cryptogramMatches) made.push_back(MatchText(match));
        json["made_by"] = made;
    }
    return json;
}

}  // namespace

void WriteTraceText(std::ostream& out, const TraceReport& report, ByteFormat format) {
    for (const TraceExchange& ex : report.exchanges) WriteExchange(out, ex, format);
    for (const std::string& note : report.notes) out << "note: " << note << "\n";
    // transactionFirst is an index into exchanges, while the text shows that exchange's own
    // number. The index is used only when an application was selected, and must then lie within
    // exchanges.
    if (report.applicationSelected)
        out << "transaction: from exchange " << report.exchanges[report.transactionFirst].number
            << "\n";
    for (const TraceCheck& check : report.checks) WriteCheck(out, report, check, format);
    // The result is taken from report.passed and not worked out again from the verdicts above, so
    // text and JSON cannot disagree on it.
    out << "result: " << OdaVerdictName(report.passed ? OdaVerdict::Passed : OdaVerdict::Failed)
        << "\n";
}

JsonValue TraceJson(const TraceReport& report, ByteFormat format) {
    JsonValue exchanges = JsonValue::array();
    for (const TraceExchange& ex : report.exchanges) exchanges.push_back(ExchangeJson(ex, format));
    JsonValue checks = JsonValue::array();
    for (const TraceCheck& check : report.checks)
        checks.push_back(CheckJson(report, check, format));
    // "transaction" is null when no application was selected, where the text leaves its line out.
    // "notes" is an array even when there are none.
    return {{"exchanges", exchanges},
            {"transaction", report.applicationSelected
                                ? JsonValue(report.exchanges[report.transactionFirst].number)
                                : JsonValue(nullptr)},
            {"notes", report.notes},
            {"checks", checks},
            {"result", OdaVerdictName(report.passed ? OdaVerdict::Passed : OdaVerdict::Failed)}};
}

}  // namespace keymint
