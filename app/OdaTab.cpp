// SPDX-License-Identifier: Apache-2.0
#include "app/OdaTab.h"

#include <QComboBox>
#include <QHeaderView>
#include <QPushButton>
#include <QStyle>
#include <QTreeWidget>
#include <sstream>

#include "app/FieldLook.h"
#include "app/StrictField.h"
#include "payment/emv/EmvDate.h"
#include "payment/emv/Oda.h"

namespace keymint {
namespace {

enum OdaColumn : int { OdaNameColumn, OdaValueColumn, OdaMeaningColumn, OdaColumns };

bool IsHex(const std::string& value) {
    return !value.empty() && value.find_first_not_of("0123456789ABCDEF ") == std::string::npos;
}

// Spaced hex of more than 16 bytes goes on as many lines as it needs, so
// that no column grows past the window.
QString Wrapped(const std::string& value) {
    constexpr std::size_t kLine = 16 * 3;
    if (value.size() <= kLine || !IsHex(value)) return QString::fromStdString(value);
    std::string text;
    for (std::size_t at = 0; at < value.size(); at += kLine)
        text += (at == 0 ? "" : "\n") + value.substr(at, kLine - 1);
    return QString::fromStdString(text);
}

QString Mark(OdaVerdict verdict) {
    switch (verdict) {
        case OdaVerdict::Passed:
            return QStringLiteral("\u2713 ");
        case OdaVerdict::Failed:
            return QStringLiteral("\u2717 ");
        case OdaVerdict::NotRun:
            return QStringLiteral("\u2013 ");
    }
    return {};
}

TStrictMemo* Sized(TStrictMemo* memo, int lines) {
    memo->setFont(FixedPitchFont(memo->font()));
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
    Steps->setColumnCount(OdaColumns);
    Steps->setHeaderLabels(
        {QStringLiteral("Step"), QStringLiteral("Value"), QStringLiteral("Meaning")});
    Steps->setUniformRowHeights(false);
    Steps->setMinimumHeight(fontMetrics().height() * 14);
    AddResultRow(QString(), Steps);
}

void TOdaTab::Authenticate() {
    Steps->clear();
    std::string card, records, terminal, date, keysText;
    if (!Read(*CardObjects, card) || !Read(*Records, records) ||
        !Read(*TerminalObjects, terminal) || !Read(*Date, date) || !Read(*CaKeys, keysText))
        return;
    OdaInput input;
    for (const auto& [bytes, label] :
         {std::pair{&card, "Card's objects"}, std::pair{&terminal, "Terminal's objects"}}) {
        TlvReport report;
        if (ReadTlv(*bytes, {}, input.objects, report) != TlvFault::None)
            return ShowMessage(std::string(label) + ": " + TlvFaultText(report));
    }
    std::istringstream lines(records);
    std::size_t n = 0;
    for (std::string line; std::getline(lines, line);) {
        ++n;
        if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
        line.erase(0, line.find_first_not_of(" \t"));
        line.erase(line.find_last_not_of(" \t\r") + 1);
        input.records.emplace_back();
        std::string problem;
        if (!ReadOdaRecordText(line, input.records.back(), problem))
            return ShowMessage("Records, line " + std::to_string(n) + ": " + problem);
    }
    const std::string dateText = QString::fromStdString(date).trimmed().toStdString();
    if (std::string problem; !dateText.empty() && !ReadEmvDateText(dateText, input.date, problem))
        return ShowMessage("Transaction date: " + problem);
    input.today = OdaToday();
    CaKeySet keys = ShippedCaKeys();
    std::string problem;
    if (!ReadCaKeyFile(keysText, keys, problem)) return ShowMessage("More CA keys: " + problem);
    input.caKeys = &keys;
    if (const int method = Method->currentData().toInt(); method >= 0) {
        input.methodGiven = true;
        input.method = static_cast<OdaMethod>(method);
    }
    OdaReport report;
    if (!RunOda(input, report, problem)) return ShowMessage(problem);

    const QFont hex = FixedPitchFont(font());
    for (const OdaStep& step : report.steps) {
        auto* item = new QTreeWidgetItem(Steps);
        item->setText(OdaNameColumn,
                      Mark(step.verdict) + QString::fromLatin1(OdaStepName(step.id)));
        item->setText(OdaValueColumn, QString::fromLatin1(OdaVerdictName(step.verdict)));
        item->setText(OdaMeaningColumn, QString::fromStdString(step.problem));
        for (const OdaField& field : step.fields) {
            auto* child = new QTreeWidgetItem(item);
            child->setText(OdaNameColumn, QString::fromStdString(field.name));
            child->setText(OdaValueColumn, Wrapped(field.value));
            if (IsHex(field.value)) child->setFont(OdaValueColumn, hex);
            child->setText(OdaMeaningColumn, QString::fromStdString(field.meaning));
        }
    }
    Steps->expandAll();
    FitColumns();
    std::string message = std::string(OdaMethodName(report.method)) + " (" + report.methodReason +
                          "), transaction date " + report.date + " (" + report.dateSource + "): ";
    message += report.authenticated ? "authenticated" : OdaFailureText(report);
    for (const std::string& note : report.notes) message += "\n" + note;
    ShowMessage(message);
}

void TOdaTab::FitColumns() {
    // The view measures only the rows it lays out; every line of every
    // item is measured here, so that no text is cut.
    for (int column = 0; column < OdaColumns; ++column) {
        int widest = 0;
        for (int i = 0; i < Steps->topLevelItemCount(); ++i) {
            const QTreeWidgetItem* step = Steps->topLevelItem(i);
            for (int j = -1; j < step->childCount(); ++j) {
                const QTreeWidgetItem* item = j < 0 ? step : step->child(j);
                const int indent =
                    column == OdaNameColumn ? Steps->indentation() * (j < 0 ? 1 : 2) : 0;
                const QFontMetrics metrics(item->data(column, Qt::FontRole).isValid()
                                               ? item->font(column)
                                               : Steps->font());
                for (const QString& line : item->text(column).split(QLatin1Char('\n')))
                    widest = std::max(widest, indent + metrics.horizontalAdvance(line));
            }
        }
        Steps->resizeColumnToContents(column);
        // Room for the cell's margins on either side.
        const int margins = 2 * Steps->style()->pixelMetric(QStyle::PM_FocusFrameHMargin) + 8;
        Steps->setColumnWidth(column, std::max(Steps->columnWidth(column), widest + margins));
    }
}

}  // namespace keymint
