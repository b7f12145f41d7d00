#pragma once

// The top-level window: caption, outer and client size, centring on the
// screen at first show, and create and resize events. Its aligned children
// are placed again on every resize, before OnResize runs.

#include <QWidget>
#include <string>
#include <vector>

#include "app/Controls.h"

namespace keymint {

class TForm : public QWidget, public TAlignHost {
    Q_OBJECT
  public:
    TForm();

    std::string Caption() const;
    void SetCaption(std::string caption);

    // The outer size, frame included. Before the window is shown the frame
    // is not known and is counted as 8 x 28 pixels.
    int Width() const { return ClientWidth() + FrameSize().width(); }
    int Height() const { return ClientHeight() + FrameSize().height(); }
    void SetWidth(int width) { SetClientSize(width - FrameSize().width(), ClientHeight()); }
    void SetHeight(int height) { SetClientSize(ClientWidth(), height - FrameSize().height()); }

    int ClientWidth() const { return width(); }
    int ClientHeight() const { return height(); }
    void SetClientSize(int width, int height);

    TNotifyEvent OnCreate;
    TNotifyEvent OnResize;

  protected:
    // Runs OnCreate; the derived window calls it once all controls exist.
    void DoCreate();
    // Chains the Tab key through the controls by their tab order.
    void ApplyTabOrder();

    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

  private:
    QSize FrameSize() const;

    bool FShown = false;
};

}  // namespace keymint
