// SPDX-License-Identifier: Apache-2.0
#pragma once

// The workbench's transaction tab (payment/emv/Trace): a card-terminal
// trace pasted in any shape the core reads, and "Check" shows its exchanges
// as a list, each opening into its command and its answer's objects (the
// EMV data tab's tree, bits included), and the six checks of the
// transaction with a tick, a cross or a dash and the core's reason, what
// each found beneath it. The issuer master key comes from the key chooser
// when "Check the cryptogram" is ticked; the CA keys are the shipped test
// keys and any pasted in the form of a key file. "Copy report" copies what
// keymint-cli emv trace prints for the trace; "Copy redacted trace" the
// trace with the PAN, the names and the PIN hidden. A trace that cannot be
// read is named with its line, and the cursor put on that line.

#include "app/WorkbenchTab.h"

class QCheckBox;
class QPushButton;
class QTreeWidget;

namespace keymint {

class TKeyTypeChoice;
struct TraceReport;

class TTransactionTab : public TWorkbenchTab {
    Q_OBJECT
public:
    TTransactionTab(const TMainWindowLink& link, QWidget* parent);

    // Reads the trace and checks it; false with the fault shown when it
    // cannot be read or an input is faulty.
    bool Check();
    void CopyReport();
    void CopyRedacted();

    QCheckBox* CheckCryptogram;  // the IMK is read only while ticked
    TKeyTypeChoice* KeyType;
    TStrictMemo* Trace;   // text: the trace as pasted
    TStrictMemo* CaKeys;  // text: lines of a key file
    QTreeWidget* Exchanges;
    QTreeWidget* Checks;

private:
    bool Run(TraceReport& report);
    void Show(const TraceReport& report);
    // The button says "Copied" for a moment, as a result's Copy does.
    void Copied(QPushButton* button, const QString& text);
    // Puts the trace's cursor at the start of the line (from 1).
    void GoToLine(std::size_t line);

    QPushButton* FCopyReport;
    QPushButton* FCopyRedacted;
};

}  // namespace keymint
