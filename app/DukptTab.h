// SPDX-License-Identifier: Apache-2.0
#pragma once

// The workbench's DUKPT tab (payment/Dukpt): a BDK or an initial key and a
// KSN, the KSN taken apart with its counter and a button for the next one,
// every key of the counter with its check value in a table, and the PIN,
// MAC and data operations with the counter's working keys. The keys
// themselves appear only on request ("Show keys"); the check values always.

#include "app/DukptKeyTable.h"
#include "app/WorkbenchTab.h"

class QCheckBox;
class QLabel;
class QSpinBox;
class QTabWidget;

namespace keymint {

class TDukpt;

class TDukptTab : public TWorkbenchTab {
    Q_OBJECT
public:
    TDukptTab(const TMainWindowLink& link, QWidget* parent);

    void DeriveKeys();
    // The KSN field steps to the next counter a device uses; the key table
    // follows when it shows keys.
    void NextKsn();
    void EncryptPin();
    void DecryptPin();
    void ComputeMac();
    void EncryptData();
    void DecryptData();

    QComboBox* KeyKind;  // BDK or initial key
    TStrictField* BaseKey;
    QLabel* BaseKeyCheckValue;
    TStrictField* KsnField;
    QLabel* KsnParts;          // the scheme, the IDs and the counter apart
    QComboBox* WorkingKey;     // AES DUKPT: the working keys' type
    QCheckBox* ShowKeys;       // off at every start: keys show only on request
    TDukptKeyTable* KeyTable;  // name, type, KCV method, KCV, and the key on request
    QTabWidget* Operations;    // PIN, MAC, data
    QComboBox* Direction;      // request or response: the MAC and data keys
    QComboBox* PinFormat;
    TStrictField* Pin;
    TStrictField* Pan;
    TStrictField* PinBlock;
    QComboBox* MacAlgorithm;
    QSpinBox* MacLength;  // its lowest value stands for the whole block
    QComboBox* MessageFormat;
    TStrictMemo* Message;
    TStrictField* Data;
    TStrictField* Iv;  // empty for zeros
    TResultField* PinBlockResult;
    TResultField* PinResult;
    TResultField* MacResult;
    TResultField* DataResult;
    TResultField* SelectedKey;  // the key of the chosen row, while keys show

private:
    void AddKeyRows();
    QWidget* PinPage();
    QWidget* MacPage();
    QWidget* DataPage();
    // Reads the key and the KSN, and loads dukpt with the working-key type
    // chosen; false with the fault shown.
    bool Load(TDukpt& dukpt);
    void CipherData(bool encrypt);
    void ShowKsnParts();
    void ShowBaseKeyCheckValue();
    void ShowKeyColumn();
    void ShowSelectedKey();
    void ClearKeyTable();
};

}  // namespace keymint
