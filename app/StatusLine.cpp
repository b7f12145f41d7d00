// SPDX-License-Identifier: Apache-2.0
#include "app/StatusLine.h"

#include <QDialog>
#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QStatusBar>
#include <QVBoxLayout>

#include "app/CommandOutcome.h"
#include "app/KeyReport.h"
#include "app/StatusText.h"

namespace keymint {
namespace {

// Keeps the status bar's texts and the session's messages. The whole texts live in FMessage and
// FWarning, and Elide derives from them what the two labels show, whenever a text changes or a
// label is resized. ShowOutcome words a report and passes it to ShowMessage, which shows it and
// records it through AddToHistory; calling AddToHistory directly records without showing. The
// history window is made at the first ShowHistory and kept up to date from then on.
QString Utf8(const std::string& text) {
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

}  // namespace

TStatusLine::TStatusLine(QStatusBar& bar, QObject* parent)
    : QObject(parent), FCommand(new QLabel), FKeyWarning(new QLabel), FKey(new QLabel) {
    FCommand->setObjectName(QStringLiteral("StatusCommand"));
    FKeyWarning->setObjectName(QStringLiteral("StatusKeyWarning"));
    FKey->setObjectName(QStringLiteral("StatusKey"));
    // Plain text keeps QLabel from taking a "<" in a message for markup.
    for (QLabel* label : {FCommand, FKeyWarning, FKey}) label->setTextFormat(Qt::PlainText);
    // Room for the words only: a long text is elided, not the bar widened.
    for (QLabel* label : {FCommand, FKeyWarning}) {
        label->setMinimumWidth(1);
        label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        label->installEventFilter(this);
    }
    FCommand->setCursor(Qt::PointingHandCursor);
    QPalette warning = FKeyWarning->palette();
    warning.setColor(QPalette::WindowText, QColor(0xA0, 0x00, 0x00));
    FKeyWarning->setPalette(warning);
    // The command's line above, the key's below: a standing warning never
    // takes the room of the command's message.
    auto* lines = new QWidget;
    // In the window's own font, which is narrower than the toolkit's.
    if (const auto* window = qobject_cast<const QWidget*>(parent)) lines->setFont(window->font());
    auto* grid = new QGridLayout(lines);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setVerticalSpacing(1);
    grid->addWidget(FCommand, 0, 0, 1, 2);
    grid->addWidget(FKeyWarning, 1, 0);
    grid->addWidget(FKey, 1, 1);
    // The left column takes the spare width. FKey, which is not elided, keeps the width of its own
    // text, and the warning beside it gives way.
    grid->setColumnStretch(0, 1);
    bar.addWidget(lines, 1);
}

QString TStatusLine::KeyText() const { return FKey->text(); }
// Taken from the stored text, not from the label, which may hold a cut version.
QString TStatusLine::KeyWarningText() const { return FWarning; }
QString TStatusLine::CommandText() const { return FMessage; }

void TStatusLine::ShowMessage(const QString& text) {
    FMessage = text;
    FCommand->setToolTip(text);
    Elide();
    AddToHistory(text);
}

void TStatusLine::AddToHistory(const QString& text) {
    FHistory.emplace_back(QDateTime::currentDateTime(), text);
    // The list is null until ShowHistory has run once; before that the message is only stored.
    if (FHistoryList != nullptr) FHistoryList->setPlainText(HistoryText());
}

void TStatusLine::ShowOutcome(const TCommandOutcome& outcome, const std::string& warning) {
    const std::string text = DescribeOutcome(outcome);
    // The warning goes first so that it is the part still in sight when the line is cut at its
    // right end.
    ShowMessage(Utf8(warning.empty() ? text : warning + " \u00B7 " + text));
}

void TStatusLine::ShowKey(const TKeyReport& report) {
    FKey->setText(Utf8(DescribeKey(report)));
    FWarning = Utf8(DescribeKeyWarning(report));
    FKeyWarning->setToolTip(FWarning);
    Elide();
    // Emitted after the labels and FWarning are updated, so a receiver that asks for KeyText or
    // KeyWarningText gets the new key's texts.
    emit KeyChanged();
}

void TStatusLine::Elide() {
    for (const auto& [label, text] :
         {std::pair(FCommand, FMessage), std::pair(FKeyWarning, FWarning)}) {
        // Cuts from the whole text each time, so a widened label gets its words back. The minimum
        // of 1 covers a label that has no width yet.
        const int room = std::max(1, label->contentsRect().width());
        label->setText(label->fontMetrics().elidedText(text, Qt::ElideRight, room));
    }
}

QString TStatusLine::HistoryText() const {
    QStringList lines;
    for (const auto& [time, text] : FHistory) {
        lines << time.toString(QStringLiteral("HH:mm:ss")) + QStringLiteral("  ") + text;
    }
    return lines.join(u'\n');
}

void TStatusLine::ShowHistory() {
    if (FHistoryWindow == nullptr) {
        // The dialog is given the top-level window as its parent, which then owns and deletes it.
        auto* bar = qobject_cast<QWidget*>(FCommand->parent());
        FHistoryWindow = new QDialog(bar != nullptr ? bar->window() : nullptr);
        FHistoryWindow->setObjectName(QStringLiteral("Messages"));
        FHistoryWindow->setWindowTitle(QStringLiteral("Messages of this session"));
        FHistoryList = new QPlainTextEdit(FHistoryWindow);
        FHistoryList->setObjectName(QStringLiteral("MessageHistory"));
        FHistoryList->setReadOnly(true);
        FHistoryList->setLineWrapMode(QPlainTextEdit::WidgetWidth);
        auto* layout = new QVBoxLayout(FHistoryWindow);
        layout->addWidget(FHistoryList);
        FHistoryWindow->resize(720, 360);
    }
    // Closing the dialog only hides it, so later calls reuse it and need just a fresh text before
    // showing it.
    FHistoryList->setPlainText(HistoryText());
    FHistoryWindow->show();
    FHistoryWindow->raise();
}

bool TStatusLine::eventFilter(QObject* watched, QEvent* event) {
    // The filter sits on FCommand and FKeyWarning, and a resize of either cuts both anew. Events
    // are passed on to the base filter, so the labels still handle them.
    if (event->type() == QEvent::Resize) Elide();
    if (watched == FCommand && event->type() == QEvent::MouseButtonRelease) ShowHistory();
    return QObject::eventFilter(watched, event);
}

}  // namespace keymint
