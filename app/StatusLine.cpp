// SPDX-License-Identifier: Apache-2.0
#include "app/StatusLine.h"

#include <QDialog>
#include <QEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QStatusBar>
#include <QVBoxLayout>

#include "app/CommandOutcome.h"
#include "app/KeyReport.h"
#include "app/StatusText.h"

namespace keymint {
namespace {

QString Utf8(const std::string& text) {
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

}  // namespace

TStatusLine::TStatusLine(QStatusBar& bar, QObject* parent)
    : QObject(parent), FCommand(new QLabel), FKeyWarning(new QLabel), FKey(new QLabel) {
    FCommand->setObjectName(QStringLiteral("StatusCommand"));
    FKeyWarning->setObjectName(QStringLiteral("StatusKeyWarning"));
    FKey->setObjectName(QStringLiteral("StatusKey"));
    for (QLabel* label : {FCommand, FKeyWarning, FKey}) label->setTextFormat(Qt::PlainText);
    // Room for the words only: a long message is elided, not the bar widened.
    FCommand->setMinimumWidth(1);
    FCommand->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    FCommand->setCursor(Qt::PointingHandCursor);
    FCommand->installEventFilter(this);
    QPalette warning = FKeyWarning->palette();
    warning.setColor(QPalette::WindowText, QColor(0xA0, 0x00, 0x00));
    FKeyWarning->setPalette(warning);
    FKeyWarning->setWordWrap(false);
    FKeyWarning->hide();
    bar.addWidget(FCommand, 1);
    bar.addPermanentWidget(FKeyWarning);
    bar.addPermanentWidget(FKey);
}

QString TStatusLine::KeyText() const { return FKey->text(); }
QString TStatusLine::KeyWarningText() const { return FKeyWarning->text(); }
QString TStatusLine::CommandText() const { return FMessage; }

void TStatusLine::ShowMessage(const QString& text) {
    FMessage = text;
    FCommand->setToolTip(text);
    Elide();
    FHistory.emplace_back(QDateTime::currentDateTime(), text);
    if (FHistoryList != nullptr) FHistoryList->setPlainText(HistoryText());
}

void TStatusLine::ShowOutcome(const TCommandOutcome& outcome, const std::string& warning) {
    const std::string text = DescribeOutcome(outcome);
    ShowMessage(Utf8(warning.empty() ? text : warning + " \u00B7 " + text));
}

void TStatusLine::ShowKey(const TKeyReport& report) {
    FKey->setText(Utf8(DescribeKey(report)));
    const QString warning = Utf8(DescribeKeyWarning(report));
    FKeyWarning->setText(warning);
    FKeyWarning->setToolTip(warning);
    FKeyWarning->setVisible(!warning.isEmpty());
    emit KeyChanged();
}

void TStatusLine::Elide() {
    const int room = std::max(1, FCommand->contentsRect().width());
    FCommand->setText(FCommand->fontMetrics().elidedText(FMessage, Qt::ElideRight, room));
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
        auto* bar = qobject_cast<QWidget*>(FCommand->parent());
        FHistoryWindow = new QDialog(bar != nullptr ? bar->window() : nullptr);
        FHistoryWindow->setObjectName(QStringLiteral("Messages"));
        FHistoryWindow->setWindowTitle(QStringLiteral("Messages of this session"));
        FHistoryList = new QPlainTextEdit(FHistoryWindow);
        FHistoryList->setObjectName(QStringLiteral("MessageHistory"));
        FHistoryList->setReadOnly(true);
        FHistoryList->setLineWrapMode(QPlainTextEdit::NoWrap);
        auto* layout = new QVBoxLayout(FHistoryWindow);
        layout->addWidget(FHistoryList);
        FHistoryWindow->resize(720, 360);
    }
    FHistoryList->setPlainText(HistoryText());
    FHistoryWindow->show();
    FHistoryWindow->raise();
}

bool TStatusLine::eventFilter(QObject* watched, QEvent* event) {
    if (watched == FCommand) {
        if (event->type() == QEvent::Resize) Elide();
        if (event->type() == QEvent::MouseButtonRelease) ShowHistory();
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace keymint
