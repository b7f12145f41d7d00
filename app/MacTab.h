// SPDX-License-Identifier: Apache-2.0
#pragma once

// The workbench's MAC tab: a MAC of algorithm 1 or 3 (padding method 1 to
// 3, 4 to 8 bytes) or CMAC (4 to 8 bytes, 16 under AES), over a message
// given as text or as hex (payment/Mac), the key's type by its length or
// named.

#include "app/WorkbenchTab.h"

class QSpinBox;

namespace keymint {
class TKeyTypeChoice;
}

namespace keymint {

class TMacTab : public TWorkbenchTab {
    Q_OBJECT
public:
    TMacTab(const TMainWindowLink& link, QWidget* parent);
    void Compute();

    TKeyTypeChoice* KeyType;
    QComboBox* Algorithm;
    QComboBox* Padding;
    QSpinBox* Length;
    QComboBox* MessageFormat;  // text or hex
    TStrictMemo* Message;
    TResultField* Mac;
};

}  // namespace keymint
