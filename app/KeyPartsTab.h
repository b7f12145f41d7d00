// SPDX-License-Identifier: Apache-2.0
#pragma once

// The workbench's key-parts tab: combines two or three key components into
// a key (payment/KeyParts), with each component's check value shown as it
// is typed and a warning when the key has even parity; and checks or
// adjusts the parity of a key. It takes no key from the main window: its
// keys are the ones typed here.

#include "app/WorkbenchTab.h"

class QLabel;

namespace keymint {

class TKeyPartsTab : public TWorkbenchTab {
    Q_OBJECT
public:
    TKeyPartsTab(const TMainWindowLink& link, QWidget* parent);
    void Combine();
    void CheckParity();
    void AdjustParity();

    TStrictField* Parts[3];  // an empty third part is left out
    QLabel* PartCheckValues[3];
    TResultField* CombinedKey;
    TResultField* CombinedCheckValue;
    TStrictField* ParityKey;  // the key of the parity commands; Combine fills it
    TResultField* AdjustedKey;
    TResultField* AdjustedCheckValue;

private:
    void ShowPartCheckValue(int index);
};

}  // namespace keymint
