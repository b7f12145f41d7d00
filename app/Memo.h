// SPDX-License-Identifier: Apache-2.0
#pragma once

// A multi-line field of plain text whose lines wrap at the field's width.
// Its text is a byte string (see AnsiText.h): CR LF is a line break, a lone
// CR or LF shows as its picture. A command that replaces the text does so
// as one undo step, and copy, cut, paste and drag move exactly its bytes.
//
// The toolkit lays out a line as one piece, which takes seconds for the
// megabyte-long single line of a large hex text. The memo therefore holds a
// line longer than kLongLine characters as several blocks, each after the
// first marked as continuing the line before it: they read back as one line,
// with no line break between them.

#include <QPlainTextEdit>
#include <string>

#include "app/ControlBase.h"

class QMimeData;

namespace keymint {

class TMemo : public QPlainTextEdit, public TControl {
    Q_OBJECT
public:
    enum class TScrollStyle { ssNone, ssBoth };
    static constexpr qsizetype kLongLine = 2048;

    explicit TMemo(QWidget* parent);
    std::string Text() const;
    // Replaces the whole text as one undo step: undo() brings back the old.
    void SetText(std::string text);
    void SetScrollBars(TScrollStyle style);
    void SetBorder(bool border);
    // Line pitch in pixels instead of the font's own; 0 for the font's.
    void SetLineHeight(int pixels);
    // Puts the cursor at the start of the text's line (from 1) and shows it;
    // a long line held in several blocks is one line, as Text() reads it.
    void GoToLine(std::size_t line);

protected:
    QMimeData* createMimeDataFromSelection() const override;
    void insertFromMimeData(const QMimeData* source) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    // The bytes between two document positions.
    std::string BytesBetween(int start, int end) const;
};

}  // namespace keymint
