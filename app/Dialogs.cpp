// SPDX-License-Identifier: Apache-2.0
#include "app/Dialogs.h"

#include <QMessageBox>

namespace keymint {
namespace {

// Shows a box through one shared presenter, or through QMessageBox while none is set. The
// presenter is a function-local static, built on first use, so it exists however early
// SetBoxPresenter or ShowBox is called.
TBoxPresenter& Presenter() {
    static TBoxPresenter presenter;
    return presenter;
}

}  // namespace

void SetBoxPresenter(TBoxPresenter presenter) { Presenter() = std::move(presenter); }

void ShowBox(QWidget* parent, const TBox& box) {
    if (Presenter()) {
        Presenter()(parent, box);
        return;
    }
    switch (box.Kind) {
        case TBoxKind::Warning:
            QMessageBox::warning(parent, box.Title, box.Text);
            break;
        case TBoxKind::Information:
            QMessageBox::information(parent, box.Title, box.Text);
            break;
        case TBoxKind::About:
            QMessageBox::about(parent, box.Title, box.Text);
            break;
    }
}

}  // namespace keymint
