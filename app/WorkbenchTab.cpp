// SPDX-License-Identifier: Apache-2.0
#include "app/WorkbenchTab.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "app/StatusText.h"
#include "app/StrictField.h"

namespace keymint {
namespace {

// The three collecting functions call one another, so this one is declared before its definition:
// a widget may hold a layout, and a layout holds widgets and further layouts.
void CollectLayout(const QLayout& layout, std::vector<QWidget*>& widgets);

// A control that the Tab key stops at, or the controls inside a widget made
// of several, in the order the reader meets them.
void CollectWidget(QWidget* widget, std::vector<QWidget*>& widgets) {
    if (widget == nullptr) return;
    // A tab widget is a stop itself, and its pages follow it in index order. All pages are walked,
    // not only the current one, so the chain stays right when another page is turned up.
    if (auto* tabs = qobject_cast<QTabWidget*>(widget)) {
        widgets.push_back(tabs);
        for (int i = 0; i < tabs->count(); ++i) CollectWidget(tabs->widget(i), widgets);
        return;
    }
    // A widget with a layout stands for its contents and is never a stop itself, whatever its
    // focus policy. This is how the controls inside a Row are reached.
    if (widget->layout() != nullptr) return CollectLayout(*widget->layout(), widgets);
    // Testing the single bit also accepts wider policies that contain it, such as Qt::StrongFocus,
    // and leaves out plain labels.
    if ((widget->focusPolicy() & Qt::TabFocus) != 0) widgets.push_back(widget);
}

void CollectItem(QLayoutItem* item, std::vector<QWidget*>& widgets) {
    // A form row has either a spanning item or a label and a field, so asking for all three roles
    // gives null for those it lacks.
    if (item == nullptr) return;
    // A spacer has neither layout nor widget; it goes on as a null widget, which CollectWidget
    // passes over.
    if (item->layout() != nullptr) return CollectLayout(*item->layout(), widgets);
    CollectWidget(item->widget(), widgets);
}

void CollectLayout(const QLayout& layout, std::vector<QWidget*>& widgets) {
    if (const auto* form = qobject_cast<const QFormLayout*>(&layout)) {
        for (int row = 0; row < form->rowCount(); ++row) {
            for (const auto role :
                 {QFormLayout::LabelRole, QFormLayout::FieldRole, QFormLayout::SpanningRole})
                CollectItem(form->itemAt(row, role), widgets);
        }
        return;
    }
    // A grid returns its items in the order they were added, not by place, so they are sorted by
    // (row, column): items added at (1,0), (0,1), (0,0) are visited as (0,0), (0,1), (1,0). In
    // other layouts each item keeps row 0 and its index as column, so the sort changes nothing.
    std::vector<std::pair<std::pair<int, int>, QLayoutItem*>> items;  // (row, column), item
    const auto* grid = qobject_cast<const QGridLayout*>(&layout);
    for (int i = 0; i < layout.count(); ++i) {
        int row = 0, column = i, rowSpan = 0, columnSpan = 0;
        if (grid != nullptr) grid->getItemPosition(i, &row, &column, &rowSpan, &columnSpan);
        items.push_back({{row, column}, layout.itemAt(i)});
    }
    std::stable_sort(items.begin(), items.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& [place, item] : items) CollectItem(item, widgets);
}

}  // namespace

// The stretch goes in last and must stay last: AddSpareHeightResult finds it by that position. The
// inner layouts are made without a parent and belong to FLayout once added.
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
    // Without this the label would guess the format, and a message that looks like markup would
    // not be shown as written.
    FMessage->setTextFormat(Qt::PlainText);
    FMessage->setTextInteractionFlags(Qt::TextSelectableByMouse);
    FLayout->addLayout(FFields);
    FLayout->addLayout(FButtons);
    FLayout->addWidget(FMessage);
    FLayout->addLayout(FResults);
    FLayout->addStretch(1);
}

QString TWorkbenchTab::MessageText() const { return FMessage->text(); }

// Controls added after this call are not in the chain, so it must run when the tab is complete.
// With fewer than two stops nothing is linked.
void TWorkbenchTab::FollowReadingOrder() {
    std::vector<QWidget*> chain;
    CollectLayout(*FLayout, chain);
    for (std::size_t i = 1; i < chain.size(); ++i) setTabOrder(chain[i - 1], chain[i]);
}

TKeySource* TWorkbenchTab::AddKeySource(TMainKey mainKey, const QString& caption) {
    FKeySource = new TKeySource(std::move(mainKey), caption, this);
    // The report is fetched each time the warning is asked for, so it follows the main window's
    // present key. A link without keyReport gives no warning.
    FKeySource->SetWarning([this]() -> std::string {
        return FLink.keyReport ? StaleVariantWarning(FLink.keyReport()) : "";
    });
    // Index 0 puts the chooser above the input fields even if they were added earlier.
    FLayout->insertWidget(0, FKeySource);
    WatchInput(FKeySource->OwnKey);
    return FKeySource;
}

TStrictField* TWorkbenchTab::Field(QWidget* parent, const char* name, const QString& label,
                                   TFieldReading reading) {
    auto* field = new TStrictField(reading, label, parent);
    field->setObjectName(QLatin1String(name));
    return field;
}

// The value is kept as the item's data, but the workbench remembers a named box by its index:
// reordering the items changes what a stored choice brings back.
QComboBox* TWorkbenchTab::Choice(QWidget* parent, const char* name,
                                 std::initializer_list<std::pair<const char*, int>> items) {
    auto* box = new QComboBox(parent);
    box->setObjectName(QLatin1String(name));
    for (const auto& [caption, value] : items) box->addItem(QLatin1String(caption), value);
    return box;
}

QPushButton* TWorkbenchTab::Button(QWidget* parent, const char* name, const QString& caption,
                                   const QString& tooltip) {
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(QLatin1String(name));
    button->setToolTip(tooltip);
    return button;
}

TKeySource* TWorkbenchTab::AddBaseKeySource(const QString& caption) {
    AddKeySource(FLink.keyField, caption);
    // This must follow AddKeySource, which has just set the stale variant's warning; the key field
    // itself is not a variant.
    FKeySource->SetWarning(nullptr);
    return FKeySource;
}

// The box is put in no layout here; the caller has to place it.
QCheckBox* TWorkbenchTab::AddShowKeys(const char* name, const QString& caption,
                                      const QString& tooltip, std::function<void()> show,
                                      std::function<void()> hide) {
    auto* box = new QCheckBox(caption, this);
    box->setObjectName(QLatin1String(name));
    box->setToolTip(tooltip);
    connect(box, &QCheckBox::toggled, this,
            [show = std::move(show), hide = std::move(hide)](bool on) { on ? show() : hide(); });
    return box;
}

// These signals also fire when code changes the input, so a command that writes to a watched input
// must show its message afterwards. Results stay as they are, and a widget of another type is not
// watched.
void TWorkbenchTab::WatchInput(QWidget* input) {
    const auto forget = [this] { FMessage->clear(); };
    if (auto* field = qobject_cast<QLineEdit*>(input)) {
        connect(field, &QLineEdit::textChanged, this, forget);
    } else if (auto* memo = qobject_cast<QPlainTextEdit*>(input)) {
        connect(memo, &QPlainTextEdit::textChanged, this, forget);
    } else if (auto* box = qobject_cast<QComboBox*>(input)) {
        connect(box, &QComboBox::currentIndexChanged, this, forget);
    }
}

// The label serves twice: as the row's caption and as the name that Read puts before a problem.
TStrictField* TWorkbenchTab::AddField(const char* name, const QString& label,
                                      TFieldReading reading) {
    TStrictField* field = Field(this, name, label, reading);
    AddRow(label, field);
    WatchInput(field);
    return field;
}

TStrictMemo* TWorkbenchTab::AddMemo(const char* name, const QString& label, TFieldReading reading) {
    auto* memo = new TStrictMemo(reading, label, this);
    memo->setObjectName(QLatin1String(name));
    AddRow(label, memo);
    WatchInput(memo);
    return memo;
}

QComboBox* TWorkbenchTab::AddChoice(const char* name, const QString& label,
                                    std::initializer_list<std::pair<const char*, int>> items) {
    QComboBox* box = Choice(this, name, items);
    AddRow(label, box);
    WatchInput(box);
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
    QPushButton* button = Button(this, name, caption, tooltip);
    FButtons->addWidget(button);
    return button;
}

TResultField* TWorkbenchTab::AddResult(const char* name, const QString& label, TResultKind kind) {
    auto* result = new TResultField(name, kind, FLink.useAsKey, this);
    FResults->addRow(label, result);
    // ClearResults reaches only the fields listed here; a tab must empty widgets from AddResultRow
    // or AddSpareHeightResult itself.
    FResultFields.push_back(result);
    return result;
}

void TWorkbenchTab::AddResultRow(const QString& label, QWidget* widget) {
    FResults->addRow(label, widget);
}

// The layout ends in a stretch that keeps the rows at the top; once a
// result takes the spare height, the stretch takes none.
void TWorkbenchTab::AddSpareHeightResult(QWidget* widget, int stretch) {
    // Inserted just before the stretch: with five items the widget takes index 4 and the stretch
    // moves to 5. The count is read again below, so it still points at the stretch.
    FLayout->insertWidget(FLayout->count() - 1, widget, stretch);
    FLayout->setStretch(FLayout->count() - 1, 0);
}

bool TWorkbenchTab::Read(TStrictInput& input, std::string& value) {
    std::string problem;
    if (input.Read(value, problem)) return true;
    // Results of an earlier run must not stand beside the refused input.
    ClearResults();
    ShowMessage(input.Label().toStdString() + ": " + problem);
    input.Widget().setFocus();
    return false;
}

// Needs a key source, so AddKeySource or AddBaseKeySource must have run.
bool TWorkbenchTab::ReadKey(std::string& key) {
    // A warning left by a command that showed no message must not lead this one's.
    FKeyWarning.clear();
    if (FKeySource->UsesOwnKey()) return Read(*FKeySource->OwnKey, key);
    // Only kept here; the next ShowMessage puts it in front of its text.
    FKeyWarning = FKeySource->Warning();
    std::string problem;
    return FKeySource->Read(key, problem);
}

// The stale variant's warning leads, as in the main window's status bar.
void TWorkbenchTab::ShowMessage(const std::string& text) {
    // A warning "W" and the text "done" give "W · done". An empty text empties the line, drops the
    // warning and sends no signal.
    const std::string shown =
        FKeyWarning.empty() || text.empty() ? text : FKeyWarning + " \u00B7 " + text;
    FKeyWarning.clear();
    FMessage->setText(QString::fromStdString(shown));
    if (!shown.empty()) emit MessageShown(FMessage->text());
}

// A pending key warning leads here too, as in "W · Error 5: words".
void TWorkbenchTab::ShowError(std::int32_t errorNumber, const std::string& words) {
    ClearResults();
    ShowMessage("Error " + std::to_string(errorNumber) + ": " + words);
}

void TWorkbenchTab::ClearResults() {
    for (TResultField* result : FResultFields) result->Clear();
}

}  // namespace keymint
