// SPDX-License-Identifier: Apache-2.0
#include "app/Edit.h"

#include <QAction>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDropEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFrame>
#include <algorithm>
#include <limits>
#include <memory>

#include "app/AnsiText.h"

namespace keymint {

TEdit::TEdit(QWidget* parent) : QLineEdit(parent), TControl(static_cast<QWidget&>(*this)) {
    // A field holds text of any length, as a key field or hex result needs.
    setMaxLength(std::numeric_limits<int>::max());
    connect(this, &QLineEdit::textChanged, this,
            [this](const QString& text) { FitDisplay(text.size()); });
}

void TEdit::FitDisplay(qsizetype length) {
    // A masked field never shows its text, however long: it stays in bullets.
    const EchoMode mode = length > kLongText && !FMasked ? NoEcho : ShortTextMode();
    if (echoMode() != mode) setEchoMode(mode);
}

// The toolkit's own painting costs time in the length of the text even when
// it shows none of it, so a long text's field is drawn here: the panel, then
// the start of the text and its length.
void TEdit::paintEvent(QPaintEvent* event) {
    if (echoMode() != NoEcho) return QLineEdit::paintEvent(event);
    QPainter painter(this);
    QStyleOptionFrame option;
    initStyleOption(&option);
    style()->drawPrimitive(QStyle::PE_PanelLineEdit, &option, &painter, this);
    const QRect area =
        style()->subElementRect(QStyle::SE_LineEditContents, &option, this).adjusted(2, 0, -2, 0);
    const QString summary =
        text().left(512) + QStringLiteral("\u2026 (%1 characters)").arg(text().size());
    painter.setPen(palette().color(QPalette::Text));
    painter.drawText(area, Qt::AlignLeft | Qt::AlignVCenter,
                     fontMetrics().elidedText(summary, Qt::ElideMiddle, area.width()));
}

std::string TEdit::Text() const { return DisplayToAnsi(text()); }

void TEdit::SetText(std::string text) {
    // setText() would clear the undo history; replacing the selection keeps it.
    const QString display = AnsiToDisplay(text, TTextShape::SingleLine);
    if (display == this->text()) return;
    FitDisplay(std::max(display.size(), this->text().size()));
    selectAll();
    if (display.isEmpty()) {
        del();
    } else {
        insert(display);
    }
    setCursorPosition(0);
}

void TEdit::CopyToClipboard() {
    if (!hasSelectedText() || FMasked) return;
    QGuiApplication::clipboard()->setText(AnsiToClipboard(DisplayToAnsi(selectedText())));
}

void TEdit::CutToClipboard() {
    if (isReadOnly()) return;
    if (FMasked) return;
    CopyToClipboard();
    if (hasSelectedText()) del();
}

void TEdit::PasteFromClipboard() {
    if (isReadOnly()) return;
    InsertBytes(ClipboardToAnsi(QGuiApplication::clipboard()->text()));
}

void TEdit::SetMasked(bool masked) {
    FMasked = masked;
    FitDisplay(text().size());
}

void TEdit::Undo() {
    setEchoMode(ShortTextMode());
    undo();
    FitDisplay(text().size());
}

void TEdit::Redo() {
    setEchoMode(ShortTextMode());
    redo();
    FitDisplay(text().size());
}

void TEdit::InsertBytes(const std::string& bytes) {
    const QString display = AnsiToDisplay(bytes, TTextShape::SingleLine);
    FitDisplay(text().size() + display.size());
    insert(display);
}

void TEdit::keyPressEvent(QKeyEvent* event) {
    if (event == QKeySequence::Copy) {
        CopyToClipboard();
    } else if (event == QKeySequence::Cut) {
        CutToClipboard();
    } else if (event == QKeySequence::Paste) {
        PasteFromClipboard();
    } else if (event == QKeySequence::Undo) {
        Undo();
    } else if (event == QKeySequence::Redo) {
        Redo();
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
        {"edit-undo", &TEdit::Undo},
        {"edit-redo", &TEdit::Redo},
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
