// SPDX-License-Identifier: Apache-2.0
#pragma once

// The main window's status bar: on the right the key chosen under "Use key"
// (name, length, check value, or what is wrong with it); on the left, after
// every command, what it did in words. It shows the reports that the
// window hands it (CommandOutcome.h, KeyReport.h) and computes nothing.

#include <QObject>
#include <QString>

class QLabel;
class QStatusBar;

namespace keymint {

struct TCommandOutcome;
struct TKeyReport;

class TStatusLine : public QObject {
    Q_OBJECT
public:
    TStatusLine(QStatusBar& bar, QObject* parent);

    QString KeyText() const;
    QString CommandText() const;
    // A message of the window's own, such as a failed self-test.
    void ShowMessage(const QString& text);
    void ShowOutcome(const TCommandOutcome& outcome);
    void ShowKey(const TKeyReport& report);

signals:
    // The chosen key, its choice or the key field changed.
    void KeyChanged();

private:
    QLabel* FCommand;
    QLabel* FKey;
};

}  // namespace keymint
