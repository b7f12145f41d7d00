// SPDX-License-Identifier: Apache-2.0
#pragma once

// A single-line field. Its text is a byte string (see AnsiText.h); a command
// that replaces it does so as one undo step, and copy, cut, paste and drop
// move exactly its bytes, CR and LF included, which the field shows as
// pictures.
//
// The toolkit lays out and draws a field's whole text on every change, which
// takes a second for a megabyte. A field holding more than kLongText
// characters therefore lays out none of it: it shows the start of its text
// and its length instead, while reading, editing, undo and the clipboard
// work on the whole text as before.

#include <QLineEdit>
#include <string>

#include "app/ControlBase.h"

class QMimeData;

namespace keymint {

class TEdit : public QLineEdit, public TControl {
    Q_OBJECT
public:
    static constexpr qsizetype kLongText = 65536;

    explicit TEdit(QWidget* parent);
    std::string Text() const;
    // Replaces the whole text as one undo step: undo() brings back the old.
    void SetText(std::string text);

    // The clipboard moves of the Edit menu, the keyboard and the context
    // menu; QLineEdit's own would carry the CR and LF pictures.
    void CopyToClipboard();
    void CutToClipboard();
    void PasteFromClipboard();
    // Undo and redo of the Edit menu and the keyboard; the toolkit's own
    // undo works only while the text is laid out.
    void Undo();
    void Redo();

    // A masked field (a PIN) shows a bullet for each character, and neither
    // copy nor cut takes its text to the clipboard.
    void SetMasked(bool masked);
    bool Masked() const { return FMasked; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void InsertBytes(const std::string& bytes);
    // Lays the text out only when it is short enough; length is the text's
    // length after the change about to be made.
    void FitDisplay(qsizetype length);
    // How a short text shows: Password for a masked field, else Normal.
    EchoMode ShortTextMode() const { return FMasked ? Password : Normal; }

    bool FMasked = false;
};

}  // namespace keymint
