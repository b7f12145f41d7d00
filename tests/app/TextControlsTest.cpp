// SPDX-License-Identifier: Apache-2.0
// The field and memo beyond their texts: a command's replacement is one undo
// step, the clipboard carries exactly the bytes, long lines are held in
// pieces that read back as one line, and the contact block keeps its pitch.

#include <gtest/gtest.h>

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QClipboard>
#include <QTest>
#include <QTextBlock>
#include <string>

#include "app/Controls.h"

namespace keymint {
namespace {

struct ClipboardCase {
    const char* why;
    std::string held;        // what the control holds
    QString clipboard;       // what copying all of it puts on the clipboard
    std::string pastedBack;  // what pasting that into an empty control gives
};

void PrintTo(const ClipboardCase& c, std::ostream* os) { *os << c.why; }

class Clipboard : public ::testing::TestWithParam<ClipboardCase> {
protected:
    // Copy with the keyboard, empty the control, paste with the keyboard.
    template <class Control>
    void CopyEmptyPaste(Control& control) {
        control.SetText(GetParam().held);
        control.selectAll();
        QTest::keyClick(&control, Qt::Key_C, Qt::ControlModifier);
        EXPECT_EQ(QApplication::clipboard()->text(), GetParam().clipboard);
        control.SetText("");
        QTest::keyClick(&control, Qt::Key_V, Qt::ControlModifier);
        EXPECT_EQ(control.Text(), GetParam().pastedBack);
    }
};

TEST_P(Clipboard, MemoCopiesAndPastesTheBytes) {
    QWidget parent;
    TMemo memo(&parent);
    CopyEmptyPaste(memo);
}

TEST_P(Clipboard, FieldCopiesAndPastesTheBytes) {
    QWidget parent;
    TEdit edit(&parent);
    CopyEmptyPaste(edit);
}

INSTANTIATE_TEST_SUITE_P(
    Bytes, Clipboard,
    ::testing::Values(ClipboardCase{"no-break space",
                                    "A\xA0"
                                    "B",
                                    QString::fromUtf8("A\u00A0B"),
                                    "A\xA0"
                                    "B"},
                      ClipboardCase{"lone CR", "A\rB", QStringLiteral("A\rB"), "A\r\nB"},
                      ClipboardCase{"lone LF", "A\nB", QStringLiteral("A\nB"), "A\r\nB"},
                      ClipboardCase{"CR LF", "A\r\nB\r\n", QStringLiteral("A\r\nB\r\n"),
                                    "A\r\nB\r\n"},
                      ClipboardCase{"windows-1252", "\x80\x8A\xFF",
                                    QString::fromUtf8("\u20AC\u0160\u00FF"), "\x80\x8A\xFF"}),
    [](const auto& info) { return "Case" + std::to_string(info.index); });

TEST(TextControls, ReplacementIsOneUndoStep) {
    QWidget parent;
    TEdit edit(&parent);
    TMemo memo(&parent);
    for (const char* text : {"first", "second\r\nline", ""}) {
        edit.SetText(text);
        memo.SetText(text);
    }
    edit.undo();
    memo.undo();
    EXPECT_EQ(edit.Text(), "second\r\nline");
    EXPECT_EQ(memo.Text(), "second\r\nline");
    edit.undo();
    memo.undo();
    EXPECT_EQ(edit.Text(), "first");
    EXPECT_EQ(memo.Text(), "first");
    memo.redo();
    EXPECT_EQ(memo.Text(), "second\r\nline");
}

std::string HexLine(std::size_t pairs) {
    std::string line;
    for (std::size_t i = 0; i < pairs; ++i) line += (i ? " " : "") + std::string("A5");
    return line;
}

// A line far longer than one block is held in several; reading, copying and
// typing treat it as the one line it is.
TEST(LongLines, ReadBackAsOneLine) {
    QWidget parent;
    TMemo memo(&parent);
    const std::string text = HexLine(5000) + "\r\n" + std::string(5000, 'x') + "\rtail";
    memo.SetText(text);
    EXPECT_GT(memo.document()->blockCount(), 4);
    for (QTextBlock b = memo.document()->begin(); b.isValid(); b = b.next()) {
        EXPECT_LE(b.length() - 1, TMemo::kLongLine);
    }
    EXPECT_EQ(memo.Text(), text);

    memo.selectAll();
    memo.copy();
    EXPECT_EQ(QApplication::clipboard()->text().size(), static_cast<qsizetype>(text.size()));

    // Enter typed where one piece of the long line meets the next breaks the
    // line there, and nowhere else.
    QTextCursor cursor(memo.document()->begin().next());
    memo.setTextCursor(cursor);
    const int at = cursor.position() - 1;  // bytes before it: the block separator is none
    QTest::keyClick(&memo, Qt::Key_Return);
    std::string expected = text;
    expected.insert(static_cast<std::size_t>(at), "\r\n");
    EXPECT_EQ(memo.Text(), expected);
}

TEST(LongLines, PastedIntoTheMiddleOfALine) {
    QWidget parent;
    TMemo memo(&parent);
    memo.SetText("<>");
    QTextCursor cursor(memo.document());
    cursor.setPosition(1);
    memo.setTextCursor(cursor);
    QApplication::clipboard()->setText(QString::fromLatin1(HexLine(3000)));
    memo.paste();
    EXPECT_EQ(memo.Text(), "<" + HexLine(3000) + ">");
}

// A field with a megabyte of text lays none of it out, yet reads, undoes and
// copies the whole; shortened again it shows its text as any field does.
TEST(LongLines, FieldHoldsALongTextWithoutLayingItOut) {
    QWidget parent;
    TEdit edit(&parent);
    edit.SetText("short");
    const std::string text = std::string(1 << 20, 'A') + "\rB";
    edit.SetText(text);
    EXPECT_EQ(edit.Text(), text);
    EXPECT_TRUE(edit.displayText().isEmpty());
    edit.selectAll();
    QTest::keyClick(&edit, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text().size(), static_cast<qsizetype>(text.size()));
    QTest::keyClick(&edit, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(edit.Text(), "short");
    EXPECT_EQ(edit.displayText(), QLatin1String("short"));
}

// The contact block's nine lines at 13 pixels fit its 118 pixels.
TEST(TextControls, FixedLineHeightGivesEveryLineThatPitch) {
    QWidget parent;
    TMemo memo(&parent);
    QFont font = memo.font();
    font.setPixelSize(12);
    memo.setFont(font);
    memo.document()->setDocumentMargin(1);
    memo.SetLineHeight(13);
    memo.SetText("1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n7\r\n8\r\n9");
    qreal height = 0;
    for (QTextBlock b = memo.document()->begin(); b.isValid(); b = b.next()) {
        const QRectF rect = memo.document()->documentLayout()->blockBoundingRect(b);
        EXPECT_EQ(rect.height(), b.next().isValid() ? 13 : 14) << b.text().toStdString();
        height += rect.height();
    }
    // The last block's height carries the bottom margin: with the top one,
    // 1 + 9 x 13 pixels lie within the 118.
    EXPECT_LE(height, 118);
    EXPECT_EQ(memo.Text(), "1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n7\r\n8\r\n9");
}

}  // namespace
}  // namespace keymint
