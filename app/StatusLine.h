// SPDX-License-Identifier: Apache-2.0
#pragma once

// The main window's status bar: on the right the key chosen under "Use key"
// (name, length, check value, or what is wrong with it), kept current as the
// user types and chooses; on the left, after every command, what it did in
// words. It reads what the commands read and never writes a control.

#include <QObject>
#include <QString>
#include <string>

class QLabel;

namespace keymint {

class TForm1;

class TStatusLine : public QObject {
    Q_OBJECT
public:
    explicit TStatusLine(TForm1& form);

    QString KeyText() const;
    QString CommandText() const;
    // A message of the window's own, such as a failed self-test.
    void ShowMessage(const QString& text);

signals:
    // The chosen key or its choice changed.
    void KeyChanged();

private:
    void UpdateKey();
    void Explain(const QObject* button);
    std::string ExplainConversion(const QObject* button) const;
    std::string ExplainEncryption(const std::string& message, const std::string& messageText) const;
    std::string ExplainDecryption(const QObject* button) const;

    TForm1& FForm;
    QLabel* FCommand;
    QLabel* FKey;
};

}  // namespace keymint
