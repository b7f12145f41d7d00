// SPDX-License-Identifier: Apache-2.0
#pragma once

// The workbench's EMV data tab (payment/Tlv, EmvTags, EmvBits, Dol): hex or
// Base64 pasted into its field shows at once as a tree of the objects, tag,
// name, length, value and meaning, each bit-coded element opening into its
// bits; a fault is named with its offset in the tab's message line while
// the objects before it stay in the tree. The DOL box takes the first data
// object list among the objects (or one typed) and shows the data built
// from the objects, entry by entry with the rule applied.

#include <vector>

#include "app/WorkbenchTab.h"
#include "payment/emv/Tlv.h"

class QCheckBox;
class QLabel;
class QTreeWidget;

namespace keymint {

class TEmvDataTab : public TWorkbenchTab {
    Q_OBJECT
public:
    TEmvDataTab(const TMainWindowLink& link, QWidget* parent);

    TStrictMemo* Input;  // hex, or Base64 when Base64 is ticked
    QCheckBox* Base64;
    QCheckBox* Lenient;     // the main window's hex reading, and a lone length byte above 84
    QTreeWidget* Tree;      // tag, name, length, value, meaning
    TStrictField* Dol;      // hex
    QLabel* DolSource;      // where the DOL came from
    QTreeWidget* DolTable;  // tag, name, length, value, rule
    TResultField* DolData;

private:
    // The tree of the text as it stands.
    void Inspect();
    // The DOL's entries and data from the objects read.
    void BuildDol();

    std::vector<TlvObject> FObjects;
    std::string FDolTaken;  // the DOL last taken from the objects, as hex text
};

}  // namespace keymint
