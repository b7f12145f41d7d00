// SPDX-License-Identifier: Apache-2.0
#include "app/OdaTab.h"

#include <QComboBox>
#include <QPushButton>
#include <QTreeWidget>
#include <sstream>

#include "app/FieldLook.h"
#include "app/StrictField.h"
#include "app/VerdictTree.h"
#include "payment/emv/EmvDate.h"
#include "payment/emv/Oda.h"

namespace keymint {
namespace {

// Collects a card's data from text fields, runs offline data authentication on it and shows the
// outcome as a tree of steps. The constructor builds the fields, using a helper that fixes a
// memo's font and height and returns it for assignment. Authenticate turns the fields into one
// OdaInput, stopping with a message at the first that cannot be read, then passes it to RunOda and
// fills the tree from the report.
TStrictMemo* Sized(TStrictMemo* memo, int lines) {
    memo->setFont(FixedPitchFont(memo->font()));
    // Measured after the font is set, since the height depends on it: three lines of 15 pixels
    // give 3 * 15 + 12 = 57.
    memo->setFixedHeight(memo->fontMetrics().height() * lines + 12);
    return memo;
}

}  // namespace

TOdaTab::TOdaTab(const TMainWindowLink& link, QWidget* parent)
    : TWorkbenchTab(link, parent), Steps(new QTreeWidget(this)) {
    CardObjects = Sized(
        AddMemo("OdaCardObjects", QStringLiteral("Card's objects (hex)"), TFieldReading::Hex), 3);
    Records = Sized(AddMemo("OdaRecords", QStringLiteral("Records (SFI:NUMBER:HEX a line)"),
                            TFieldReading::Text),
                    3);
    TerminalObjects = Sized(AddMemo("OdaTerminalObjects",
                                    QStringLiteral("Terminal's objects (hex)"), TFieldReading::Hex),
                            2);
    Method = AddChoice("OdaMethod", QStringLiteral("Method"),
                       {{"From the AIP and the objects", -1},
                        {"SDA", static_cast<int>(OdaMethod::Sda)},
                        {"DDA", static_cast<int>(OdaMethod::Dda)},
                        {"CDA", static_cast<int>(OdaMethod::Cda)}});
    Date = AddField("OdaDate", QStringLiteral("Transaction date (YYMMDD)"), TFieldReading::Text);
    Date->setPlaceholderText(QStringLiteral("9A, else today"));
    CaKeys = Sized(
        AddMemo("OdaCaKeys", QStringLiteral("More CA keys (key file lines)"), TFieldReading::Text),
        2);
    CaKeys->setToolTip(
        QStringLiteral("RID INDEX EXPONENT MODULUS [CHECKSUM] in hex, one key a line; the "
                       "shipped table holds test keys only"));
    connect(AddButton("OdaAuthenticate", QStringLiteral("Authenticate"),
                      QStringLiteral("Checks the card's certificates and signatures step by "
                                     "step")),
            &QPushButton::clicked, this, &TOdaTab::Authenticate);
    Steps->setObjectName(QStringLiteral("OdaSteps"));
    Steps->setColumnCount(VerdictColumns);
    Steps->setHeaderLabels(
        {QStringLiteral("Step"), QStringLiteral("Value"), QStringLiteral("Meaning")});
    Steps->setUniformRowHeights(false);
    Steps->setMinimumHeight(fontMetrics().height() * 14);
    AddResultRow(QString(), Steps);
}

void TOdaTab::Authenticate() {
    // Cleared before anything is read, so that a run that stops early does not leave the previous
    // card's steps on show.
    Steps->clear();
    std::string card, records, terminal, date, keysText;
    if (!Read(*CardObjects, card) || !Read(*Records, records) ||
        !Read(*TerminalObjects, terminal) || !Read(*Date, date) || !Read(*CaKeys, keysText))
        return;
    OdaInput input;
    // Both texts are read into the same input.objects, the card's first; the label serves only to
    // say which field a fault is in.
    for (const auto& [bytes, label] :
         {std::pair{&card, "Card's objects"}, std::pair{&terminal, "Terminal's objects"}}) {
        TlvReport report;
        if (ReadTlv(*bytes, {}, input.objects, report) != TlvFault::None)
            return ShowMessage(std::string(label) + ": " + TlvFaultText(report));
    }
    std::istringstream lines(records);
    std::size_t n = 0;
    for (std::string line; std::getline(lines, line);) {
        // Counts blank lines as well, so that the number in a message matches the line in the
        // memo.
        ++n;
        if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
        line.erase(0, line.find_first_not_of(" \t"));
        // The memo ends its lines with CR LF and getline splits at the LF, so the CR is still
        // there to be cut. The blank check above ensures that both searches find a character.
        line.erase(line.find_last_not_of(" \t\r") + 1);
        input.records.emplace_back();
        std::string problem;
        if (!ReadOdaRecordText(line, input.records.back(), problem))
            return ShowMessage("Records, line " + std::to_string(n) + ": " + problem);
    }
    const std::string dateText = QString::fromStdString(date).trimmed().toStdString();
    // An empty date is no error: input.date stays as it was made, and today's date is handed over
    // separately below.
    if (std::string problem; !dateText.empty() && !ReadEmvDateText(dateText, input.date, problem))
        return ShowMessage("Transaction date: " + problem);
    input.today = OdaToday();
    // A set made afresh for each run, so pasted keys last only for this press of the button. The
    // input holds just a pointer to it, so it must live until RunOda returns.
    CaKeySet keys = ShippedCaKeys();
    std::string problem;
    if (!ReadCaKeyFile(keysText, keys, problem)) return ShowMessage("More CA keys: " + problem);
    input.caKeys = &keys;
    if (const int method = Method->currentData().toInt(); method >= 0) {
        input.methodGiven = true;
        input.method = static_cast<OdaMethod>(method);
    }
    OdaReport report;
    // False means that the run itself could not be done. A card that fails authentication still
    // gives a report, whose steps are shown and whose failure is worded in the message below.
    if (!RunOda(input, report, problem)) return ShowMessage(problem);

    AddOdaSteps(Steps->invisibleRootItem(), report, FixedPitchFont(font()));
    Steps->expandAll();
    FitVerdictColumns(*Steps);
    std::string message = std::string(OdaMethodName(report.method)) + " (" + report.methodReason +
                          "), transaction date " + report.date + " (" + report.dateSource + "): ";
    message += report.authenticated ? "authenticated" : OdaFailureText(report);
    for (const std::string& note : report.notes) message += "\n" + note;
    ShowMessage(message);
}

}  // namespace keymint
