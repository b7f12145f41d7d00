// SPDX-License-Identifier: Apache-2.0
#include "app/TransactionTab.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>

#include "app/AnsiText.h"
#include "app/EmvObjectTree.h"
#include "app/FieldLook.h"
#include "app/KeyTypeChoice.h"
#include "app/StatusText.h"
#include "app/StrictField.h"
#include "app/TransactionReport.h"
#include "app/VerdictTree.h"
#include "cipher/SecureWipe.h"
#include "codecs/UTHHexUtilities.h"
#include "payment/emv/EmvKeys.h"
#include "payment/emv/EmvTags.h"
#include "payment/emv/Trace.h"

namespace keymint {
namespace {

// Builds the transaction tab's inputs and turns a pasted trace into a tree of exchanges, a tree of
// checks and a message. Check and CopyReport take the same path: Run empties the trees, reads the
// inputs and fills a TraceReport, and Show then draws it; when Run gives false, nothing is drawn
// or copied. CopyRedacted goes its own way, reading only the trace and leaving both trees as they
// stand. The helpers up here only append rows, so the order of their calls is the order on screen.
QString Words(const std::string& text) { return QString::fromStdString(text); }

// A row beneath an exchange: what it is, a value in hex, or words.
void AddExchangeDetail(QTreeWidgetItem* exchange, const char* what, const std::string& hex,
                       const std::string& words, const QFont& hexFont) {
    // Giving the parent to the constructor appends the row beneath it. Callers fill either hex or
    // words and leave the other empty; the tag and length cells stay blank.
    auto* item = new QTreeWidgetItem(exchange);
    item->setText(EmvNameColumn, QLatin1String(what));
    item->setText(EmvValueColumn, Words(hex));
    item->setFont(EmvValueColumn, hexFont);
    item->setText(EmvMeaningColumn, Words(words));
}

// "4 | READ RECORD  SFI 1 record 1 | 22 | 90 00  normal processing", its
// command, notes and objects beneath: what it is and its status word to the
// left of the answer's long values. An exchange before the transaction in
// the grey of disabled text.
void AddExchange(QTreeWidget& tree, const TraceExchange& ex, bool beforeTransaction,
                 const QFont& hex) {
    auto* item = new QTreeWidgetItem(&tree);
    item->setText(EmvTagColumn, QString::number(ex.number));
    item->setText(EmvNameColumn, Words(ex.asked.empty() ? ex.name : ex.name + "  " + ex.asked));
    // Without an answer the cell stays blank, which sets it apart from an answer of 0 bytes.
    item->setText(EmvLengthColumn, ex.answered ? QString::number(ex.response.size()) : QString());
    item->setText(EmvValueColumn, Words(TraceStatusText(ex) + "  " + ex.status));
    item->setToolTip(EmvTagColumn, QStringLiteral("Line ") + QString::number(ex.line) +
                                       QStringLiteral(" of the trace"));
    // The colour belongs to a single cell, so it is set column by column. The rows added beneath
    // the exchange afterwards do not inherit it.
    if (beforeTransaction) {
        for (int column = 0; column < EmvTreeColumns; ++column)
            item->setForeground(column, tree.palette().brush(QPalette::Disabled, QPalette::Text));
    }
    AddExchangeDetail(item, "command", BytesToHex(ex.command), "", hex);
    for (const std::string& note : ex.notes) AddExchangeDetail(item, "note", "", note, hex);
    // A problem with the objects does not keep out those that were read: the row naming it comes
    // first and the objects follow.
    if (!ex.objectsProblem.empty()) AddExchangeDetail(item, "objects", "", ex.objectsProblem, hex);
    AddEmvObjects(item, ex.objects, ContextOf(ex.objects), hex);
}

// What a check found, beneath its row: each list's data split into its
// entries, the chain's steps, the recipes that made the cryptogram, the TVR
// bits at fault.
void AddFindings(QTreeWidgetItem* row, const TraceReport& report, TraceCheckId id,
                 const QFont& hex) {
    // Keep this in step with WriteCheck, which words the same findings for the copied report. A
    // check that falls to the default has its verdict row and nothing beneath.
    switch (id) {
        case TraceCheckId::DataObjectLists:
            for (const TraceDolList& list : report.dolLists) {
                QTreeWidgetItem* item =
                    AddFoundRow(row, list.list + " " + TagText(list.tag),
                                std::to_string(list.data.size()) + " of " +
                                    std::to_string(list.asked) + " bytes",
                                "sent by exchange " + std::to_string(list.exchange), hex);
                // The pieces become whole objects first, so that ContextOf sees the complete list
                // before EmvMeaning words its first entry.
                std::vector<TlvObject> objects;
                for (const DolPiece& piece : list.pieces)
                    objects.push_back(MakeTlv(piece.entry.tag, piece.value));
                const EmvValueContext context = ContextOf(objects);
                for (const TlvObject& object : objects)
                    AddFoundRow(item, TagText(object.tag) + " " + EmvTagName(object.tag),
                                BytesToHex(object.value),
                                EmvMeaning(object.tag, object.value, context), hex);
            }
            break;
        case TraceCheckId::OfflineDataAuthentication:
            // The steps are looked at only if the authentication ran; a check that was not run
            // shows just its reason.
            if (report.odaRan) AddOdaSteps(row, report.oda, hex);
            break;
        case TraceCheckId::ApplicationCryptogram:
            for (const RecipeMatch& match : report.cryptogramMatches)
                AddFoundRow(row, "made by", MatchText(match),
                            "UDK KCV " + BytesToHex(match.cardKeyKcv) + ", session key KCV " +
                                BytesToHex(match.sessionKeyKcv),
                            hex);
            break;
        case TraceCheckId::TerminalVerificationResults:
            for (const TvrContradiction& bit : report.tvr)
                AddFoundRow(row, "GENERATE AC " + std::to_string(bit.generateAc) + ": " + bit.place,
                            bit.set ? "set" : "not set", bit.bit + ": " + bit.why, hex);
            break;
        default:
            break;
    }
}

}  // namespace

TTransactionTab::TTransactionTab(const TMainWindowLink& link, QWidget* parent)
    : TWorkbenchTab(link, parent),
      CheckCryptogram(new QCheckBox(QStringLiteral("Check the cryptogram"), this)),
      Exchanges(MakeEmvTree(
          this, "TransactionExchanges",
          {QStringLiteral("# / Tag"), QStringLiteral("Exchange / Name"), QStringLiteral("Length"),
           QStringLiteral("Status / Value"), QStringLiteral("Meaning")})),
      Checks(new QTreeWidget(this)) {
    AddKeySource(link.chosenKey, QStringLiteral("IMK: the key chosen under \"Use key\""));
    KeyType = new TKeyTypeChoice("Transaction", this);
    // An issuer master key is a double-length Triple-DES key: the check
    // value's method is the one choice.
    KeyType->Type->setCurrentIndex(
        KeyType->Type->findData(static_cast<int>(keymint::KeyType::Tdes)));
    // The choice is locked only after Tdes has been selected. Run asks MethodFor for that same
    // type, so the two places must change together.
    KeyType->Type->setEnabled(false);
    KeySource()->SetTypeChoice(KeyType);
    connect(KeyType, &TKeyTypeChoice::Changed, KeySource(), &TKeySource::Refresh);
    CheckCryptogram->setObjectName(QStringLiteral("TransactionCheckCryptogram"));
    CheckCryptogram->setToolTip(
        QStringLiteral("Search the versions' recipes for the one that made the first GENERATE "
                       "AC's cryptogram under this issuer master key; unticked, that check is "
                       "not run"));
    // A key typed for the tab is a key to check with.
    connect(KeySource()->OwnKey, &QLineEdit::textChanged, this, [this](const QString& text) {
        // Only text that is not empty ticks the box. Clearing the key leaves the tick, and a user
        // who unticks it keeps it so until the key is next edited.
        if (!text.isEmpty()) CheckCryptogram->setChecked(true);
    });
    AddRow(QStringLiteral("IMK"), Row(this, {{CheckCryptogram, 0}, {KeyType, 1}}));
    Trace = AddMemo("TransactionTrace", QStringLiteral("Trace"), TFieldReading::Text);
    Trace->setFont(FixedPitchFont(font()));
    // Five lines of text and 12 pixels to spare: with a font 16 pixels high the memo is 5 * 16 +
    // 12 = 92 pixels. The font has to be set first, as the height is measured from it.
    Trace->setFixedHeight(Trace->fontMetrics().height() * 5 + 12);
    Trace->setToolTip(
        QStringLiteral("The commands and answers as a reader, a test tool or a terminal's log "
                       "printed them: bare hex, lines marked >> and <<, C-APDU: and R-APDU:, "
                       "APDU: and SW:, a replay file's C:COMMAND:SW:RESPONSE, and the like"));
    CaKeys = AddMemo("TransactionCaKeys", QStringLiteral("More CA keys"), TFieldReading::Text);
    CaKeys->setFont(FixedPitchFont(font()));
    CaKeys->setFixedHeight(CaKeys->fontMetrics().height() * 2 + 12);
    CaKeys->setToolTip(
        QStringLiteral("The lines of a key file, RID INDEX EXPONENT MODULUS [CHECKSUM] in hex, "
                       "one key a line; the shipped table holds test keys only"));
    connect(AddButton("TransactionCheck", QStringLiteral("Check"),
                      QStringLiteral("Reads the trace and checks its transaction six ways")),
            &QPushButton::clicked, this, &TTransactionTab::Check);
    FCopyReport = AddButton("TransactionCopyReport", QStringLiteral("Copy report"),
                            QStringLiteral("Checks the trace and copies the report as "
                                           "keymint-cli emv trace prints it"));
    connect(FCopyReport, &QPushButton::clicked, this, &TTransactionTab::CopyReport);
    FCopyRedacted = AddButton("TransactionCopyRedacted", QStringLiteral("Copy redacted trace"),
                              QStringLiteral("Copies the trace in its shape with the PAN, the "
                                             "names and the PIN hidden, fit to attach to a "
                                             "ticket"));
    connect(FCopyRedacted, &QPushButton::clicked, this, &TTransactionTab::CopyRedacted);

    // Both trees keep room for about five rows: a 16 pixel font gives rows of 22 and a least
    // height of 110 pixels.
    const int rowHeight = fontMetrics().height() + 6;
    Exchanges->setMinimumHeight(rowHeight * 5);
    Checks->setObjectName(QStringLiteral("TransactionChecks"));
    Checks->setColumnCount(VerdictColumns);
    Checks->setHeaderLabels(
        {QStringLiteral("Check"), QStringLiteral("Verdict"), QStringLiteral("Reason")});
    // AddFoundRow may break a long value over several lines. With uniform heights the view would
    // take one row's height for them all and cut such values off.
    Checks->setUniformRowHeights(false);
    Checks->setMinimumHeight(rowHeight * 5);
    // The widths are measured over open rows only, so opening or closing one calls for a new fit.
    // Both signals have the same type, which lets one loop connect them.
    for (const auto opened : {&QTreeWidget::itemExpanded, &QTreeWidget::itemCollapsed})
        connect(Checks, opened, Checks, [this] { FitVerdictColumns(*Checks); });
    AddSpareHeightResult(Exchanges, 3);
    AddSpareHeightResult(Checks, 2);
}

bool TTransactionTab::Run(TraceReport& report) {
    // The trees are emptied before any input is read, so a refused input does not leave an earlier
    // trace's results standing beside the new message.
    Exchanges->clear();
    Checks->clear();
    TraceOptions options;
    // Set up before the key is read, so that each return below leaves it wiped.
    WipeOnExit wipeImk(options.imk);
    // Unticked, the key is not read at all: imk stays empty and a missing or faulty key cannot
    // stop the other checks.
    if (CheckCryptogram->isChecked()) {
        if (!ReadKey(options.imk)) return false;
        // A key can be read without fault and still have the wrong length, so the length is
        // checked before the trace is touched.
        if (options.imk.size() != kEmvKeyBytes) {
            ShowMessage("IMK: " + ByteCount(options.imk.size()) + ", " +
                        EmvKeyFaultText(EmvKeyFault::KeyLength));
            return false;
        }
        // The enumeration needs its namespace here, as the member KeyType hides it inside the
        // class.
        options.kcvMethod = KeyType->MethodFor(keymint::KeyType::Tdes);
    }
    std::string text;
    WipeOnExit wipeText(text);  // a plaintext VERIFY's PIN
    std::string keysText;
    // The trace is read first, and a fault in it ends the line before the CA keys are looked at,
    // so one fault is reported at a time.
    if (!Read(*Trace, text) || !Read(*CaKeys, keysText)) return false;
    // The set starts with the shipped keys, and the memo's lines are read into that same set.
    CaKeySet keys = ShippedCaKeys();
    std::string problem;
    if (!ReadCaKeyFile(keysText, keys, problem)) {
        ShowMessage("More CA keys: " + problem);
        return false;
    }
    // options holds only a pointer to this local set, so it must not be used once Run has
    // returned.
    options.caKeys = &keys;
    options.today = OdaToday();
    TraceReadError error;
    if (RunTrace(text, options, report, error)) return true;
    ShowMessage("Trace: " + error.problem);
    // Lines count from 1; a 0 means the fault has no line of its own, and the cursor then stays
    // where it is.
    if (error.line > 0) GoToLine(error.line);
    return false;
}

void TTransactionTab::Show(const TraceReport& report) {
    const QFont hex = FixedPitchFont(font());
    // Show only appends, so it relies on Run having emptied both trees. With transactionFirst at
    // 3, the exchanges at index 0, 1 and 2 are greyed; when no application was selected, none are.
    for (std::size_t i = 0; i < report.exchanges.size(); ++i)
        AddExchange(*Exchanges, report.exchanges[i],
                    report.applicationSelected && i < report.transactionFirst, hex);
    FitTreeColumns(*Exchanges);
    for (const TraceCheck& check : report.checks) {
        QTreeWidgetItem* row =
            AddVerdictRow(Checks->invisibleRootItem(), check.verdict,
                          QString::fromLatin1(TraceCheckName(check.id)), check.why);
        AddFindings(row, report, check.id, hex);
        // Only failed checks start open; the findings of the others wait behind a closed row.
        row->setExpanded(check.verdict == OdaVerdict::Failed);
    }
    // This comes after the rows have been opened, because the children of closed rows are not
    // measured.
    FitVerdictColumns(*Checks);
    // The message reads, for example, "7 exchanges, the transaction from exchange 3; result: " and
    // the verdict's word, with each note of the report on a line of its own.
    std::string message = std::to_string(report.exchanges.size()) +
                          (report.exchanges.size() == 1 ? " exchange" : " exchanges");
    if (report.applicationSelected)
        message += ", the transaction from exchange " +
                   std::to_string(report.exchanges[report.transactionFirst].number);
    message += "; result: ";
    message += OdaVerdictName(report.passed ? OdaVerdict::Passed : OdaVerdict::Failed);
    for (const std::string& note : report.notes) message += "\n" + note;
    ShowMessage(message);
}

bool TTransactionTab::Check() {
    TraceReport report;
    if (!Run(report)) return false;
    Show(report);
    return true;
}

// The trace is checked anew instead of keeping the last report, so the copied text fits the inputs
// as they are now, and the trees are redrawn to match it.
void TTransactionTab::CopyReport() {
    TraceReport report;
    if (!Run(report)) return;
    Show(report);
    Copied(FCopyReport, Words(TraceReportText(report)));
}

void TTransactionTab::CopyRedacted() {
    std::string text;
    WipeOnExit wipeText(text);
    // Neither the issuer master key nor the CA keys are read here, so a fault in them does not
    // stand in the way of a redacted copy.
    if (!Read(*Trace, text)) return;
    std::string redacted;
    TraceReadError error;
    if (!RedactTrace(text, redacted, error)) {
        ShowMessage("Trace: " + error.problem);
        if (error.line > 0) GoToLine(error.line);
        return;
    }
    Copied(FCopyRedacted, AnsiToClipboard(redacted));
    ShowMessage(
        "Copied the trace with the PAN, the names and the PIN hidden; signed data (certificates, "
        "signatures, cryptograms) no longer verifies in it");
}

void TTransactionTab::Copied(QPushButton* button, const QString& text) {
    QApplication::clipboard()->setText(text);
    // The clipboard is already set at this point, so a second press within the moment still
    // copies. It must leave the caption alone: taking "Copied" as the text to restore would leave
    // the button saying that for good.
    const QString caption = button->text();
    if (caption == QStringLiteral("Copied")) return;
    button->setText(QStringLiteral("Copied"));
    // The button is the timer's context, so the call is dropped if the button is destroyed within
    // the 1.5 seconds.
    QTimer::singleShot(1500, button, [button, caption] { button->setText(caption); });
}

void TTransactionTab::GoToLine(std::size_t line) {
    Trace->GoToLine(line);
    // With the focus in the memo the cursor shows at the faulty line and typing goes on there.
    Trace->setFocus();
}

}  // namespace keymint
