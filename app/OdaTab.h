// SPDX-License-Identifier: Apache-2.0
#pragma once

// The workbench's offline authentication tab (payment/Oda): the card's
// objects, its records and the terminal's objects pasted as a terminal read
// them, and "Authenticate" shows the chain as steps with a tick, a cross or
// "not run", each step's recovered fields in words beneath it. The CA keys
// are the shipped test keys and any pasted in the form of a key file.

#include "app/WorkbenchTab.h"

class QTreeWidget;

namespace keymint {

class TOdaTab : public TWorkbenchTab {
    Q_OBJECT
public:
    TOdaTab(const TMainWindowLink& link, QWidget* parent);
    void Authenticate();

    TStrictMemo* CardObjects;      // hex: the card's objects beside the records
    TStrictMemo* Records;          // text: one record a line, SFI:NUMBER:HEX
    TStrictMemo* TerminalObjects;  // hex: 9F37, 9A, the amounts, the response
    QComboBox* Method;             // from the AIP, SDA, DDA, CDA
    TStrictField* Date;            // YYMMDD, or empty
    TStrictMemo* CaKeys;           // text: lines of a key file
    QTreeWidget* Steps;
};

}  // namespace keymint
