// SPDX-License-Identifier: Apache-2.0
#pragma once

// A form: its client area, which holds the controls, inside a top-level
// frame that adds a menu bar above and a status bar below (FormFrame.h);
// caption, outer and client size, centring on the screen at first show, and
// create and resize events. Its aligned children are placed again on every
// resize, before OnResize runs.

#include <QWidget>
#include <string>
#include <vector>

#include "app/Controls.h"

class QMenuBar;
class QStatusBar;

namespace keymint {

class TFormFrame;

class TForm : public QWidget, public TAlignHost {
    Q_OBJECT
public:
    TForm();
    ~TForm() override;

    // The top-level window and its bars.
    QWidget& Frame() const;
    QMenuBar* MenuBar() const;
    QStatusBar* StatusBar() const;

    // Showing or hiding the form shows or hides its frame.
    void setVisible(bool visible) override;

    std::string Caption() const;
    void SetCaption(std::string caption);

    // The outer size as the window definition counts it: the client area,
    // the border and the title bar. The menu bar and the status bar lie
    // outside the client area and are not counted, so that the definition's
    // sizes and the minimum of FormCreate keep their meaning. Before the
    // window is shown the border is not known and is counted as 8 x 28.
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

    TFormFrame* FFrame;
    bool FShown = false;
};

}  // namespace keymint
