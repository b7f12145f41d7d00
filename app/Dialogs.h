// SPDX-License-Identifier: Apache-2.0
#pragma once

// The window's modal boxes, behind one seam: tests set a presenter that
// records each box instead of showing it, so that no test waits for a
// person. Without a presenter the toolkit's own boxes are shown.

#include <QString>
#include <functional>

class QWidget;

namespace keymint {

enum class TBoxKind { Warning, Information, About };

struct TBox {
    TBoxKind Kind;
    QString Title;
    QString Text;  // rich text for About, plain otherwise
};

using TBoxPresenter = std::function<void(QWidget* parent, const TBox& box)>;

// Replaces how boxes are shown; an empty presenter restores the toolkit's.
void SetBoxPresenter(TBoxPresenter presenter);

// Shows the box and returns when it is closed.
void ShowBox(QWidget* parent, const TBox& box);

}  // namespace keymint
