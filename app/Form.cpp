// SPDX-License-Identifier: Apache-2.0
#include "app/Form.h"

#include <QScreen>

#include "app/AnsiText.h"
#include "app/FormFrame.h"

namespace keymint {
namespace {

// Border and title bar of a sizeable window at 96 DPI: 1148 x 894 outside
// for 1140 x 866 inside.
constexpr QSize kAssumedFrame(8, 28);

}  // namespace

TForm::TForm()
    : QWidget(nullptr),
      TAlignHost(static_cast<QWidget&>(*this), 0),
      FFrame(new TFormFrame(*this)) {}

// The frame owns its children; take the form out before the frame goes.
TForm::~TForm() {
    setParent(nullptr);
    delete FFrame;
}

QWidget& TForm::Frame() const { return *FFrame; }
QMenuBar* TForm::MenuBar() const { return FFrame->MenuBar(); }
QStatusBar* TForm::StatusBar() const { return FFrame->StatusBar(); }

void TForm::setVisible(bool visible) {
    QWidget::setVisible(visible);
    if (visible) FFrame->FitToClient();
    FFrame->setVisible(visible);
}

std::string TForm::Caption() const { return DisplayToAnsi(FFrame->windowTitle()); }

void TForm::SetCaption(std::string caption) {
    FFrame->setWindowTitle(AnsiToDisplay(caption, TTextShape::SingleLine));
}

void TForm::SetClientSize(int width, int height) {
    resize(width, height);
    AlignControls();  // a hidden window gets its resize event only at show
    FFrame->FitToClient();
}

QSize TForm::FrameSize() const {
    if (!FShown) return kAssumedFrame;
    return FFrame->frameGeometry().size() - FFrame->geometry().size();
}

void TForm::DoCreate() { Fire(OnCreate, this); }

void TForm::ApplyTabOrder() {
    const auto chain = TabChain();
    for (std::size_t i = 1; i < chain.size(); ++i) setTabOrder(chain[i - 1], chain[i]);
}

void TForm::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    AlignControls();
    Fire(OnResize, this);
    FFrame->FitToClient();
}

void TForm::showEvent(QShowEvent* event) {
    if (!FShown) {
        FShown = true;
        if (const QScreen* screen = FFrame->screen()) {
            QRect frame = FFrame->frameGeometry();
            frame.moveCenter(screen->availableGeometry().center());
            FFrame->move(frame.topLeft());
        }
    }
    QWidget::showEvent(event);
}

}  // namespace keymint
