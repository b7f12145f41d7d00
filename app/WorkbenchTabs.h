// SPDX-License-Identifier: Apache-2.0
#pragma once

// The four tabs of the workbench window, each a thin face over one core
// unit: MACs (payment/Mac), PIN blocks (payment/PinBlock), key parts and
// parity (payment/KeyParts), and the diagnosis of mismatches with a peer
// (ep2/Diagnosis). Each takes its key from a TKeySource, reads hex text
// leniently as the main window does, and writes its results as hex text
// and its errors in words into its read-only result box.

#include <QWidget>
#include <functional>
#include <string>

class QCheckBox;
class QComboBox;
class QFormLayout;
class QHBoxLayout;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;

namespace keymint {

class TEdit;
class TKeySource;
class TMemo;

using TMainKey = std::function<std::string()>;

class TWorkbenchTab : public QWidget {
    Q_OBJECT
public:
    TKeySource& KeySource() const { return *FKeySource; }
    QString ResultText() const;

protected:
    TWorkbenchTab(TMainKey mainKey, QWidget* parent);
    void ShowResult(const std::string& lines);
    void AddRow(const QString& label, QWidget* field);
    QPushButton* AddButton(const char* name, const QString& caption);

    TKeySource* FKeySource;
    QFormLayout* FFields;
    QHBoxLayout* FButtons;
    QPlainTextEdit* FResult;
};

class TMacTab : public TWorkbenchTab {
    Q_OBJECT
public:
    TMacTab(TMainKey mainKey, QWidget* parent);
    void Compute();

    QComboBox* Algorithm;
    QComboBox* Padding;
    QSpinBox* Length;
    TMemo* Message;  // hex text
};

class TPinBlockTab : public TWorkbenchTab {
    Q_OBJECT
public:
    TPinBlockTab(TMainKey mainKey, QWidget* parent);
    void Build();
    void Open();

    QComboBox* Format;
    TEdit* Pin;
    TEdit* Pan;
    TEdit* Block;  // hex text: what Build wrote, or a block to open
};

class TKeyPartsTab : public TWorkbenchTab {
    Q_OBJECT
public:
    TKeyPartsTab(TMainKey mainKey, QWidget* parent);
    void Combine();
    void CheckParity();
    void AdjustParity();

    TEdit* Parts[3];  // hex text; an empty third part is left out
};

class TDiagnosisTab : public TWorkbenchTab {
    Q_OBJECT
public:
    // mainMemos gives the texts of the main window's left and right memos.
    using TMainMemos = std::function<std::pair<std::string, std::string>()>;
    TDiagnosisTab(TMainKey mainKey, TMainMemos mainMemos, QWidget* parent);
    // "Why don't these match?": the main window's key, left memo (as text)
    // and right memo (the cipher text), then Diagnose.
    void FromMainWindow();
    void Diagnose();

    TMemo* Message;
    QCheckBox* MessageIsHex;
    TEdit* CipherText;  // hex text
    TEdit* Mac;         // hex text

private:
    TMainMemos FMainMemos;
};

}  // namespace keymint
