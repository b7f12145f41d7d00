// SPDX-License-Identifier: Apache-2.0
#pragma once

// The workbench's PIN-block tab: builds and opens ISO 9564-1 PIN blocks of
// formats 0, 1 and 3 under Triple-DES keys and format 4 under AES keys
// (payment/PinBlock), and shows beside the block the two clear fields it is
// made of, the PIN field and the PAN field.

#include "app/WorkbenchTab.h"

namespace keymint {

class TPinBlockTab : public TWorkbenchTab {
    Q_OBJECT
public:
    TPinBlockTab(const TMainWindowLink& link, QWidget* parent);
    void Build();
    void Open();

    QComboBox* Format;
    TStrictField* Pin;    // digits, blanks allowed
    TStrictField* Pan;    // digits, blanks allowed
    TStrictField* Block;  // hex: what Build wrote, or a block to open
    TResultField* BlockResult;
    TResultField* PinResult;
    TResultField* PinField;
    TResultField* PanField;

private:
    // The PAN as digits, read only for the formats that take one.
    bool ReadPan(std::string& pan);
    void ShowFields(const std::string& key, const std::string& block, const std::string& pan);
};

}  // namespace keymint
