// SPDX-License-Identifier: Apache-2.0
#pragma once

// The workbench's cipher tab: test data through DES, Triple-DES or AES in
// ECB or CBC, with padding none, zeros, iso7816 (80 then zeros) or pkcs7,
// over the same core as the command line's cipher command
// (payment/BlockModes, payment/Padding). The IV is zeros unless given, and
// refused in ECB.

#include "app/WorkbenchTab.h"

namespace keymint {

class TKeyTypeChoice;

class TCipherTab : public TWorkbenchTab {
    Q_OBJECT
public:
    TCipherTab(const TMainWindowLink& link, QWidget* parent);
    void Run(bool encrypt);

    TKeyTypeChoice* KeyType;
    QComboBox* Mode;
    QComboBox* Padding;
    TStrictField* Iv;       // hex; empty for zeros
    QComboBox* DataFormat;  // hex or text
    TStrictMemo* Data;
    TResultField* Result;
};

}  // namespace keymint
