// SPDX-License-Identifier: Apache-2.0
#pragma once

// The workbench's key-parts tab: combines two or three key components into
// a key (payment/KeyParts), with each component's check value shown as it
// is typed and a warning when the key has even parity; and checks or
// adjusts the parity of a key; and generates a random key in components,
// each with its check value, the key itself shown only while "Show key" is
// ticked (made again from the components shown when it is ticked, emptied
// when it is unticked). Keys are
// DES, Triple-DES or AES by their length or as named. It takes no key from
// the main window: its keys are the ones typed here.

#include "app/WorkbenchTab.h"
#include "payment/BlockCipher.h"

class QCheckBox;
class QLabel;
class QPlainTextEdit;
class QSpinBox;

namespace keymint {

class TKeyTypeChoice;

class TKeyPartsTab : public TWorkbenchTab {
    Q_OBJECT
public:
    TKeyPartsTab(const TMainWindowLink& link, QWidget* parent);
    ~TKeyPartsTab() override;
    void Combine();
    void CheckParity();
    void AdjustParity();
    void Generate();

    TKeyTypeChoice* KeyTypeChoice;

    TStrictField* Parts[3];  // an empty third part is left out
    QLabel* PartCheckValues[3];
    TResultField* CombinedKey;
    TResultField* CombinedCheckValue;
    TStrictField* ParityKey;  // the key of the parity commands; Combine fills it
    TResultField* AdjustedKey;
    TResultField* AdjustedCheckValue;
    QComboBox* GenerateLength;
    QSpinBox* GenerateCount;
    QCheckBox* ShowGeneratedKey;  // off at every start
    QPlainTextEdit* GeneratedParts;
    TResultField* GeneratedKey;
    TResultField* GeneratedCheckValue;

private:
    std::vector<std::string> FGeneratedParts;  // wiped when replaced and at the end
    void ShowPartCheckValue(int index);
    // The generated key, the XOR of the components shown, in its field.
    void ShowGeneratedKeyNow();
    void ForgetGeneratedParts();
    // The type of a key of that length, or false with the fault shown.
    bool ReadType(std::size_t keyLength, KeyType& type);
};

}  // namespace keymint
