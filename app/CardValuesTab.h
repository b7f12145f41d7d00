// SPDX-License-Identifier: Apache-2.0
#pragma once

// The workbench's "Card values" tab (payment/Cvv, PinVerification, Cvc3):
// the CVV, CVV2 and iCVV, the Visa PVV, the IBM 3624 offset and the PIN of an
// offset, and the CVC3, under the key of the tab's key chooser. The inputs
// that the chosen value does not take are disabled. "Compute" shows the
// value and its steps, "Verify" compares the card's value with it (for the
// PIN of an offset, the PIN typed with the computed one). PINs go in masked
// fields, and a PIN given to verify is never shown.

#include "app/WorkbenchTab.h"

namespace keymint {

struct CardValueResult;

class TCardValuesTab : public TWorkbenchTab {
    Q_OBJECT
public:
    TCardValuesTab(const TMainWindowLink& link, QWidget* parent);

    void Compute();
    void Verify();

    QComboBox* Method;
    TStrictField* Pan;
    TStrictField* Expiry;
    TStrictField* ServiceCode;
    TStrictField* Pvki;
    TStrictField* Pin;  // masked
    TStrictField* Offset;
    TStrictField* Table;      // empty for 0123456789012345
    TStrictField* PanOffset;  // empty for 0
    TStrictField* PanLength;  // empty for the rest of the PAN, up to 16
    TStrictField* Pad;        // empty for F
    TStrictField* Track;
    TStrictField* Atc;
    TStrictField* Un;
    TStrictField* CardValue;  // the card's value, for Verify
    TResultField* ValueResult;
    TResultField* Steps;

private:
    // The value by the chosen method into result; false with the fault shown.
    bool Make(CardValueResult& result);
    void FollowMethod();
};

}  // namespace keymint
