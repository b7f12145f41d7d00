// SPDX-License-Identifier: Apache-2.0
#pragma once

// The main window's status bar, two lines: above, after every command, what
// it did in words, across the whole width; below, on the right the key
// chosen under "Use key" (name, length, check value, or what is wrong with
// it), and on the left the standing warning about it: stale variants, or
// what the hex reading passed over in the key. It shows the reports that
// the window hands it (CommandOutcome.h, KeyReport.h) and computes nothing.
//
// A text too long for its place is cut with "…" and shown whole in its
// tooltip. Every message of the session is kept with its time, the
// workbench's too; a click on the message, or View > Messages, lists them.
// Messages name keys by check value only, never by their bytes.

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QStringList>
#include <utility>
#include <vector>

class QDialog;
class QLabel;
class QPlainTextEdit;
class QStatusBar;
class QWidget;

namespace keymint {

struct TCommandOutcome;
struct TKeyReport;

class TStatusLine : public QObject {
    Q_OBJECT
public:
    TStatusLine(QStatusBar& bar, QObject* parent);

    QString KeyText() const;
    QString KeyWarningText() const;
    // The whole of the last message, however it is shown.
    QString CommandText() const;
    // A message of the window's own, such as a failed self-test.
    void ShowMessage(const QString& text);
    // Kept in the session's messages without being shown in the bar: the
    // workbench's.
    void AddToHistory(const QString& text);
    // warning: what leads the message, a stale variant's warning; "" none.
    void ShowOutcome(const TCommandOutcome& outcome, const std::string& warning = "");
    void ShowKey(const TKeyReport& report);

    // This session's messages with their times, oldest first.
    const std::vector<std::pair<QDateTime, QString>>& History() const { return FHistory; }
    // "12:03:41  Tripple DES Encrypt: ..." one line each.
    QString HistoryText() const;
    // Opens (or raises) the list of this session's messages.
    void ShowHistory();
    QDialog* HistoryWindow() const { return FHistoryWindow; }

signals:
    // The chosen key, its choice or the key field changed.
    void KeyChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Elide();

    QLabel* FCommand;
    QLabel* FKeyWarning;
    QLabel* FKey;
    QString FMessage;
    QString FWarning;
    std::vector<std::pair<QDateTime, QString>> FHistory;
    QDialog* FHistoryWindow = nullptr;
    QPlainTextEdit* FHistoryList = nullptr;
};

}  // namespace keymint
