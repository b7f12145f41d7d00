// SPDX-License-Identifier: Apache-2.0
#include "app/Memo.h"

#include <QKeyEvent>
#include <QMimeData>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextLayout>

#include "app/AnsiText.h"

namespace keymint {
namespace {

// Marks a block that continues the line of the block before it.
constexpr int kContinuesLine = QTextFormat::UserProperty + 1;

QTextBlockFormat LineFormat(bool continuation) {
    QTextBlockFormat format;
    format.setProperty(kContinuesLine, continuation);
    return format;
}

bool ContinuesLine(const QTextBlock& block) {
    return block.blockFormat().boolProperty(kContinuesLine);
}

// Where to cut a long piece of a line: after its last blank in the second
// half, so that a hex text breaks between pairs, else at the limit.
qsizetype CutPosition(QStringView piece) {
    if (piece.size() <= TMemo::kLongLine) return piece.size();
    const qsizetype blank = piece.left(TMemo::kLongLine).lastIndexOf(u' ');
    return blank >= TMemo::kLongLine / 2 ? blank + 1 : TMemo::kLongLine;
}

// One line without its break, cut into continuation blocks where long.
void InsertLine(QTextCursor& cursor, QStringView line) {
    for (bool first = true; first || !line.isEmpty(); first = false) {
        if (!first) cursor.insertBlock(LineFormat(true));
        const qsizetype cut = CutPosition(line);
        cursor.insertText(line.left(cut).toString());
        line = line.mid(cut);
    }
}

// Display text at the cursor; each "\n" in it starts a new line.
void InsertDisplayText(QTextCursor& cursor, const QString& display) {
    QStringView rest(display);
    for (;;) {
        const qsizetype end = rest.indexOf(u'\n');
        InsertLine(cursor, end < 0 ? rest : rest.left(end));
        if (end < 0) return;
        cursor.insertBlock(LineFormat(false));
        rest = rest.mid(end + 1);
    }
}

// The toolkit's plain-text layout with every line a fixed number of pixels
// high, for the contact block, whose nine lines must fit its 118 pixels.
class TFixedLineLayout : public QPlainTextDocumentLayout {
public:
    TFixedLineLayout(QTextDocument* document, int lineHeight)
        : QPlainTextDocumentLayout(document), FLineHeight(lineHeight) {}

    // The base lays a block out when needed; its lines are then moved to the
    // fixed pitch before anything reads or draws them.
    QRectF blockBoundingRect(const QTextBlock& block) const override {
        QRectF rect = QPlainTextDocumentLayout::blockBoundingRect(block);
        QTextLayout* layout = block.layout();
        if (!block.isVisible() || layout == nullptr) return rect;
        for (int i = 0; i < layout->lineCount(); ++i) {
            QTextLine line = layout->lineAt(i);
            line.setPosition(QPointF(line.position().x(), i * FLineHeight));
        }
        const qreal margin = block.next().isValid() ? 0 : document()->documentMargin();
        rect.setHeight(layout->lineCount() * FLineHeight + margin);
        return rect;
    }

private:
    int FLineHeight;
};

}  // namespace

TMemo::TMemo(QWidget* parent) : QPlainTextEdit(parent), TControl(static_cast<QWidget&>(*this)) {
    setTabChangesFocus(true);  // Tab leaves the memo; it types no tab character
}

std::string TMemo::Text() const { return BytesBetween(0, document()->characterCount()); }

std::string TMemo::BytesBetween(int start, int end) const {
    QString display;
    for (QTextBlock block = document()->findBlock(start);
         block.isValid() && block.position() <= end; block = block.next()) {
        const int from = std::max(start, block.position());
        if (from == block.position() && from != start && !ContinuesLine(block)) display += u'\n';
        const int to = std::min(end, block.position() + block.length() - 1);
        if (to > from) display += block.text().mid(from - block.position(), to - from);
    }
    return DisplayToAnsi(display);
}

void TMemo::SetText(std::string text) {
    const QString display = AnsiToDisplay(text, TTextShape::MultiLine);
    QTextCursor cursor(document());
    cursor.beginEditBlock();
    cursor.select(QTextCursor::Document);
    cursor.removeSelectedText();
    cursor.setBlockFormat(LineFormat(false));
    InsertDisplayText(cursor, display);
    cursor.endEditBlock();
    moveCursor(QTextCursor::Start);
}

void TMemo::SetLineHeight(int pixels) {
    if (pixels <= 0) return;
    // The edit binds to its document's layout when it gets the document, so
    // the fixed pitch comes with a new document carrying the old one's text.
    const std::string text = Text();
    auto* fixed = new QTextDocument(this);
    fixed->setDocumentLayout(new TFixedLineLayout(fixed, pixels));
    fixed->setDocumentMargin(document()->documentMargin());
    fixed->setDefaultFont(font());
    setDocument(fixed);  // the edit deletes the document it made itself
    SetText(text);
    document()->clearUndoRedoStacks();
}

void TMemo::GoToLine(std::size_t line) {
    std::size_t number = 0;
    for (QTextBlock block = document()->begin(); block.isValid(); block = block.next()) {
        if (!ContinuesLine(block)) ++number;
        if (number != line) continue;
        setTextCursor(QTextCursor(block));
        ensureCursorVisible();
        return;
    }
}

QMimeData* TMemo::createMimeDataFromSelection() const {
    const QTextCursor cursor = textCursor();
    auto* data = new QMimeData;
    data->setText(AnsiToClipboard(BytesBetween(cursor.selectionStart(), cursor.selectionEnd())));
    return data;
}

void TMemo::insertFromMimeData(const QMimeData* source) {
    if (isReadOnly() || source == nullptr || !source->hasText()) return;
    QTextCursor cursor = textCursor();
    cursor.beginEditBlock();
    cursor.removeSelectedText();
    InsertDisplayText(cursor,
                      AnsiToDisplay(ClipboardToAnsi(source->text()), TTextShape::MultiLine));
    cursor.endEditBlock();
    setTextCursor(cursor);
    ensureCursorVisible();
}

// Enter starts a new line; the toolkit's own would give the new block the
// format of the one it splits, which may be a continuation.
void TMemo::keyPressEvent(QKeyEvent* event) {
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (enter && !isReadOnly() && !(event->modifiers() & Qt::ShiftModifier)) {
        QTextCursor cursor = textCursor();
        cursor.beginEditBlock();
        cursor.removeSelectedText();
        cursor.insertBlock(LineFormat(false));
        cursor.endEditBlock();
        setTextCursor(cursor);
        ensureCursorVisible();
        event->accept();
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

void TMemo::SetScrollBars(TScrollStyle style) {
    const auto policy =
        style == TScrollStyle::ssBoth ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff;
    setVerticalScrollBarPolicy(policy);
    setHorizontalScrollBarPolicy(policy);
}

void TMemo::SetBorder(bool border) {
    setFrameStyle(border ? QFrame::StyledPanel : QFrame::NoFrame);
}

}  // namespace keymint
