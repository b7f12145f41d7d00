#include "app/Form.h"

#include <QScreen>

#include "app/AnsiText.h"

namespace keymint {
namespace {

// Border and title bar of a sizeable window at 96 DPI: 1148 x 894 outside
// for 1140 x 866 inside.
constexpr QSize kAssumedFrame(8, 28);

}  // namespace

TForm::TForm() : QWidget(nullptr), TAlignHost(static_cast<QWidget&>(*this), 0) {}

std::string TForm::Caption() const { return DisplayToAnsi(windowTitle()); }

void TForm::SetCaption(std::string caption) {
    setWindowTitle(AnsiToDisplay(caption, TTextShape::SingleLine));
}

void TForm::SetClientSize(int width, int height) {
    resize(width, height);
    AlignControls();  // a hidden window gets its resize event only at show
}

QSize TForm::FrameSize() const {
    if (!FShown) return kAssumedFrame;
    return frameGeometry().size() - geometry().size();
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
}

void TForm::showEvent(QShowEvent* event) {
    if (!FShown) {
        FShown = true;
        if (const QScreen* screen = this->screen()) {
            QRect frame = frameGeometry();
            frame.moveCenter(screen->availableGeometry().center());
            move(frame.topLeft());
        }
    }
    QWidget::showEvent(event);
}

}  // namespace keymint
