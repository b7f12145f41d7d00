// SPDX-License-Identifier: Apache-2.0
#include "app/TransactionReport.h"

#include <sstream>

#include "codecs/UTHHexUtilities.h"
#include "payment/emv/EmvTags.h"
#include "payment/emv/EmvValues.h"

namespace keymint {
namespace {

// "9F02  Amount, Authorised (Numeric)  6  00 00 00 00 10 00  10.00", the
// value left out of a constructed object.
std::string ObjectLine(const TlvObject& object, const EmvValueContext& context) {
    // The length counts the value's bytes, not its hex characters, and is added before the early
    // return, so a constructed object still shows how long it is.
    std::string line = TagText(object.tag) + "  " + EmvTagName(object.tag) + "  " +
                       std::to_string(object.value.size());
    if (object.constructed) return line;
    // An empty value shows its length of 0 and no hex; EmvMeaning is asked all the same and may
    // still add words.
    if (!object.value.empty()) line += "  " + BytesToHex(object.value);
    const std::string meaning = EmvMeaning(object.tag, object.value, context);
    if (!meaning.empty()) line += "  " + meaning;
    return line;
}

// Children two spaces further in than their parent.
void WriteObjects(std::ostream& out, const std::vector<TlvObject>& objects,
                  const EmvValueContext& context, std::size_t level) {
    // Depth first: an object's line is followed by those of its children before its next sibling.
    // WriteExchange starts at level 2, so an answer's outer objects stand four spaces in and their
    // children six.
    for (const TlvObject& object : objects) {
        out << std::string(2 * level, ' ') << ObjectLine(object, context) << "\n";
        WriteObjects(out, object.children, context, level + 1);
    }
}

void WriteExchange(std::ostream& out, const TraceExchange& ex) {
    out << ex.number << "  " << ex.name;
    if (!ex.asked.empty()) out << "  " << ex.asked;
    out << "  " << TraceStatusText(ex) << "  " << ex.status << "\n";
    for (const std::string& note : ex.notes) out << "    note: " << note << "\n";
    // The context is made once from the exchange's own objects and shared by the nested lines, so
    // one exchange's values do not colour the wording of another's.
    WriteObjects(out, ex.objects, ContextOf(ex.objects), 2);
}

void WriteDolList(std::ostream& out, const TraceDolList& list) {
    out << "  " << list.list << " " << TagText(list.tag) << " (exchange " << list.exchange
        << "): " << list.data.size() << " of " << list.asked << " bytes\n";
    // The data of such a list holds bare values, so each piece is joined again with the tag its
    // entry asked for. The whole list is rebuilt before ContextOf runs, as an early object's
    // meaning may depend on a later one.
    std::vector<TlvObject> objects;
    for (const DolPiece& piece : list.pieces)
        objects.push_back(MakeTlv(piece.entry.tag, piece.value));
    const EmvValueContext context = ContextOf(objects);
    for (const TlvObject& object : objects) out << "    " << ObjectLine(object, context) << "\n";
}

void WriteCheck(std::ostream& out, const TraceReport& report, const TraceCheck& check) {
    out << TraceCheckName(check.id) << ": " << OdaVerdictName(check.verdict) << ": " << check.why
        << "\n";
    // The heading above is written for each check whatever its id; an id left to the default adds
    // no lines of detail.
    switch (check.id) {
        case TraceCheckId::DataObjectLists:
            for (const TraceDolList& list : report.dolLists) WriteDolList(out, list);
            break;
        case TraceCheckId::OfflineDataAuthentication:
            // The steps are read only when the authentication ran; otherwise the heading's reason
            // stands alone.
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

}  // namespace

std::string TraceStatusText(const TraceExchange& exchange) {
    // AddExchange shows the same text in the tab's tree, so a change here alters both the tree and
    // the copied report.
    return exchange.sw.empty() ? std::string("--") : BytesToHex(exchange.sw);
}

std::string TraceReportText(const TraceReport& report) {
    std::ostringstream out;
    for (const TraceExchange& ex : report.exchanges) WriteExchange(out, ex);
    for (const std::string& note : report.notes) out << "note: " << note << "\n";
    // transactionFirst is an index into exchanges, counted from 0, and is used only when an
    // application was selected. What is printed is that exchange's own number, not the index.
    if (report.applicationSelected)
        out << "transaction: from exchange " << report.exchanges[report.transactionFirst].number
            << "\n";
    for (const TraceCheck& check : report.checks) WriteCheck(out, report, check);
    // The outcome comes from report.passed and is not worked out again from the checks above.
    out << "result: " << OdaVerdictName(report.passed ? OdaVerdict::Passed : OdaVerdict::Failed)
        << "\n";
    return out.str();
}

}  // namespace keymint
