// SPDX-License-Identifier: Apache-2.0
#pragma once

// The top-level window around a form's client area: a menu bar above it and
// a status bar below it, so that the client area keeps the size and places
// that the window definition gives, and the outer window grows by the bars'
// heights. Resizing either side resizes the other.

#include <QWidget>

class QMenuBar;
class QStatusBar;

namespace keymint {

class TFormFrame : public QWidget {
    Q_OBJECT
public:
    // Takes the client as its child; the client's owner keeps owning it.
    explicit TFormFrame(QWidget& client);

    QMenuBar* MenuBar() const { return FMenuBar; }
    QStatusBar* StatusBar() const { return FStatusBar; }

    // Sizes the frame to the client's size plus the bars.
    void FitToClient();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    int MenuBarHeight(int width) const;
    int StatusBarHeight() const;

    QWidget& FClient;
    QMenuBar* FMenuBar;
    QStatusBar* FStatusBar;
};

}  // namespace keymint
