// SPDX-License-Identifier: Apache-2.0
#include "app/StatusLine.h"

#include <QLabel>
#include <QStatusBar>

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
    : QObject(parent), FCommand(new QLabel), FKey(new QLabel) {
    FCommand->setObjectName(QStringLiteral("StatusCommand"));
    FKey->setObjectName(QStringLiteral("StatusKey"));
    FCommand->setTextFormat(Qt::PlainText);
    FKey->setTextFormat(Qt::PlainText);
    bar.addWidget(FCommand, 1);
    bar.addPermanentWidget(FKey);
}

QString TStatusLine::KeyText() const { return FKey->text(); }
QString TStatusLine::CommandText() const { return FCommand->text(); }
void TStatusLine::ShowMessage(const QString& text) { FCommand->setText(text); }

void TStatusLine::ShowOutcome(const TCommandOutcome& outcome) {
    ShowMessage(Utf8(DescribeOutcome(outcome)));
}

void TStatusLine::ShowKey(const TKeyReport& report) {
    FKey->setText(Utf8(DescribeKey(report)));
    emit KeyChanged();
}

}  // namespace keymint
