#pragma once

// A single-line field. Its text is a byte string (see AnsiText.h); a command
// that replaces it does so as one undo step, and copy, cut, paste and drop
// move exactly its bytes, CR and LF included, which the field shows as
// pictures.

#include <QLineEdit>
#include <string>

#include "app/ControlBase.h"

class QMimeData;

namespace keymint {

class TEdit : public QLineEdit, public TControl {
    Q_OBJECT
public:
    explicit TEdit(QWidget* parent);
    std::string Text() const;
    // Replaces the whole text as one undo step: undo() brings back the old.
    void SetText(std::string text);

    // The clipboard moves of the Edit menu, the keyboard and the context
    // menu; QLineEdit's own would carry the CR and LF pictures.
    void CopyToClipboard();
    void CutToClipboard();
    void PasteFromClipboard();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void InsertBytes(const std::string& bytes);
};

}  // namespace keymint
