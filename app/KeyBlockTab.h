// SPDX-License-Identifier: Apache-2.0
#pragma once

// The workbench's key-block tab (payment/KeyBlock): a block pasted into its
// field shows its header at once as a table, field by field with words, and
// its optional blocks taken apart, with no key needed (blanks and line
// breaks that a paste brings are taken off, and said); Unwrap opens it with
// the key chosen in the main window or a KBPK of the tab's own, and names
// the KBPK's check value; Wrap makes a block of a key from the header
// fields chosen here.

#include "app/WorkbenchTab.h"

class QCheckBox;
class QLabel;
class QTableWidget;

namespace keymint {

class TKeyBlockTab : public TWorkbenchTab {
    Q_OBJECT
public:
    TKeyBlockTab(const TMainWindowLink& link, QWidget* parent);
    void Unwrap();
    void Wrap();

    TStrictMemo* Block;  // the block's characters as they stand
    QLabel* Form;        // "well formed", or what is wrong with the block
    QTableWidget* Header;
    QComboBox* Version;
    QComboBox* Usage;
    QComboBox* Algorithm;
    QComboBox* Mode;
    TStrictField* KeyVersion;
    QComboBox* Exportability;
    QCheckBox* AddKeyCheckValue;   // KC
    QCheckBox* AddKbpkCheckValue;  // KP
    TStrictField* KeyToWrap;       // hex
    TResultField* Key;
    TResultField* KeyCheckValue;
    TResultField* KbpkCheckValue;
    TResultField* Wrapped;

private:
    // The block's text without the blanks and line breaks a paste brings
    // (around it, and inside where it was wrapped), and what was taken off
    // in words for a message: " (pasted text: took off 1 line break)".
    std::string BlockText(std::string& text) const;
    // The header table of the block as it is typed.
    void Inspect();
    // The KBPK, refused with the fault named when the own key is faulty.
    bool ReadKbpk(std::string& kbpk);
};

}  // namespace keymint
