// SPDX-License-Identifier: Apache-2.0
#include "app/WorkbenchTab.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/StrictField.h"

namespace keymint {

TWorkbenchTab::TWorkbenchTab(TMainWindowLink link, QWidget* parent)
    : QWidget(parent),
      FLink(std::move(link)),
      FLayout(new QVBoxLayout(this)),
      FFields(new QFormLayout),
      FButtons(new QHBoxLayout),
      FMessage(new QLabel(this)),
      FResults(new QFormLayout) {
    FMessage->setObjectName(QStringLiteral("Message"));
    FMessage->setWordWrap(true);
    FMessage->setTextFormat(Qt::PlainText);
    FMessage->setTextInteractionFlags(Qt::TextSelectableByMouse);
    FLayout->addLayout(FFields);
    FLayout->addLayout(FButtons);
    FLayout->addWidget(FMessage);
    FLayout->addLayout(FResults);
    FLayout->addStretch(1);
}

QString TWorkbenchTab::MessageText() const { return FMessage->text(); }

TKeySource* TWorkbenchTab::AddKeySource(TMainKey mainKey, const QString& caption) {
    FKeySource = new TKeySource(std::move(mainKey), caption, this);
    FLayout->insertWidget(0, FKeySource);
    return FKeySource;
}

TStrictField* TWorkbenchTab::AddField(const char* name, const QString& label,
                                      TFieldReading reading) {
    auto* field = new TStrictField(reading, label, this);
    field->setObjectName(QLatin1String(name));
    AddRow(label, field);
    return field;
}

TStrictMemo* TWorkbenchTab::AddMemo(const char* name, const QString& label, TFieldReading reading) {
    auto* memo = new TStrictMemo(reading, label, this);
    memo->setObjectName(QLatin1String(name));
    AddRow(label, memo);
    return memo;
}

QComboBox* TWorkbenchTab::AddChoice(const char* name, const QString& label,
                                    std::initializer_list<std::pair<const char*, int>> items) {
    auto* box = new QComboBox(this);
    box->setObjectName(QLatin1String(name));
    for (const auto& [caption, value] : items) box->addItem(QLatin1String(caption), value);
    AddRow(label, box);
    return box;
}

void TWorkbenchTab::AddRow(const QString& label, QWidget* field) { FFields->addRow(label, field); }

QWidget* TWorkbenchTab::Row(QWidget* parent,
                            std::initializer_list<std::pair<QWidget*, int>> widgets) {
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    for (const auto& [widget, stretch] : widgets) layout->addWidget(widget, stretch);
    return row;
}

QPushButton* TWorkbenchTab::AddButton(const char* name, const QString& caption,
                                      const QString& tooltip) {
    auto* button = new QPushButton(caption, this);
    button->setObjectName(QLatin1String(name));
    button->setToolTip(tooltip);
    FButtons->addWidget(button);
    return button;
}

TResultField* TWorkbenchTab::AddResult(const char* name, const QString& label, TResultKind kind) {
    auto* result = new TResultField(name, kind, FLink.useAsKey, this);
    FResults->addRow(label, result);
    FResultFields.push_back(result);
    return result;
}

void TWorkbenchTab::AddResultRow(const QString& label, QWidget* widget) {
    FResults->addRow(label, widget);
}

bool TWorkbenchTab::Read(TStrictInput& input, std::string& value) {
    std::string problem;
    if (input.Read(value, problem)) return true;
    ClearResults();
    ShowMessage(input.Label().toStdString() + ": " + problem);
    input.Widget().setFocus();
    return false;
}

bool TWorkbenchTab::ReadKey(std::string& key) {
    if (FKeySource->UsesOwnKey()) return Read(*FKeySource->OwnKey, key);
    std::string problem;
    return FKeySource->Read(key, problem);
}

void TWorkbenchTab::ShowMessage(const std::string& text) {
    FMessage->setText(QString::fromStdString(text));
}

void TWorkbenchTab::ShowError(std::int32_t errorNumber, const std::string& words) {
    ClearResults();
    ShowMessage("Error " + std::to_string(errorNumber) + ": " + words);
}

void TWorkbenchTab::ClearResults() {
    for (TResultField* result : FResultFields) result->Clear();
}

}  // namespace keymint
