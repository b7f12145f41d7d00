#include "app/Edit.h"

#include <QAction>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDropEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <limits>
#include <memory>

#include "app/AnsiText.h"

namespace keymint {

TEdit::TEdit(QWidget* parent) : QLineEdit(parent), TControl(static_cast<QWidget&>(*this)) {
    // A field holds text of any length, as a key field or hex result needs.
    setMaxLength(std::numeric_limits<int>::max());
}

std::string TEdit::Text() const { return DisplayToAnsi(text()); }

void TEdit::SetText(std::string text) {
    // setText() would clear the undo history; replacing the selection keeps it.
    const QString display = AnsiToDisplay(text, TTextShape::SingleLine);
    if (display == this->text()) return;
    selectAll();
    if (display.isEmpty()) {
        del();
    } else {
        insert(display);
    }
    setCursorPosition(0);
}

void TEdit::CopyToClipboard() {
    if (!hasSelectedText() || echoMode() != Normal) return;
    QGuiApplication::clipboard()->setText(AnsiToClipboard(DisplayToAnsi(selectedText())));
}

void TEdit::CutToClipboard() {
    if (isReadOnly()) return;
    CopyToClipboard();
    if (hasSelectedText()) del();
}

void TEdit::PasteFromClipboard() {
    if (isReadOnly()) return;
    InsertBytes(ClipboardToAnsi(QGuiApplication::clipboard()->text()));
}

void TEdit::InsertBytes(const std::string& bytes) {
    insert(AnsiToDisplay(bytes, TTextShape::SingleLine));
}

void TEdit::keyPressEvent(QKeyEvent* event) {
    if (event == QKeySequence::Copy) {
        CopyToClipboard();
    } else if (event == QKeySequence::Cut) {
        CutToClipboard();
    } else if (event == QKeySequence::Paste) {
        PasteFromClipboard();
    } else {
        QLineEdit::keyPressEvent(event);
        return;
    }
    event->accept();
}

// The toolkit's menu, with its clipboard entries sent to this field's own moves.
void TEdit::contextMenuEvent(QContextMenuEvent* event) {
    std::unique_ptr<QMenu> menu(createStandardContextMenu());
    const std::pair<const char*, void (TEdit::*)()> moves[] = {
        {"edit-copy", &TEdit::CopyToClipboard},
        {"edit-cut", &TEdit::CutToClipboard},
        {"edit-paste", &TEdit::PasteFromClipboard},
    };
    for (const auto& [name, move] : moves) {
        if (auto* action = menu->findChild<QAction*>(QLatin1String(name))) {
            disconnect(action, &QAction::triggered, nullptr, nullptr);
            connect(action, &QAction::triggered, this, move);
        }
    }
    menu->exec(event->globalPos());
}

void TEdit::dropEvent(QDropEvent* event) {
    if (isReadOnly() || !event->mimeData()->hasText()) {
        event->ignore();
        return;
    }
    setCursorPosition(cursorPositionAt(event->position().toPoint()));
    InsertBytes(ClipboardToAnsi(event->mimeData()->text()));
    event->acceptProposedAction();
    setFocus(Qt::MouseFocusReason);
}

}  // namespace keymint
