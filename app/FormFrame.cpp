// SPDX-License-Identifier: Apache-2.0
#include "app/FormFrame.h"

#include <QMenuBar>
#include <QResizeEvent>
#include <QStatusBar>
#include <algorithm>

namespace keymint {

// Stacks a menu bar, a client widget and a status bar at full width. FitToClient sizes the frame
// from the client, and resizeEvent the client from the frame. Both use the same two height
// methods, so they agree.
TFormFrame::TFormFrame(QWidget& client)
    : QWidget(nullptr),
      FClient(client),
      FMenuBar(new QMenuBar(this)),
      FStatusBar(new QStatusBar(this)) {
    setObjectName(QStringLiteral("FormFrame"));
    FMenuBar->setObjectName(QStringLiteral("MenuBar"));
    FStatusBar->setObjectName(QStringLiteral("StatusBar"));
    FStatusBar->setSizeGripEnabled(true);
    FClient.setParent(this);
}

int TFormFrame::MenuBarHeight(int width) const {
    const int wrapped = FMenuBar->heightForWidth(width);
    // Menus wrapped in a narrow window need more height; 0 or less falls back to the size hint.
    return wrapped > 0 ? wrapped : FMenuBar->sizeHint().height();
}

int TFormFrame::StatusBarHeight() const { return FStatusBar->sizeHint().height(); }

void TFormFrame::FitToClient() {
    const QSize client = FClient.size();
    resize(client.width(), MenuBarHeight(client.width()) + client.height() + StatusBarHeight());
    // A hidden frame gets its resize event only when shown; place the bars now.
    const QSize size = this->size();
    QResizeEvent event(size, size);
    resizeEvent(&event);
}

void TFormFrame::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    const int width = event->size().width();
    const int menu = MenuBarHeight(width);
    const int status = StatusBarHeight();
    // Bars of 22 and 24 in a frame 600 high leave 554; a frame lower than both bars leaves 0.
    const int client = std::max(0, event->size().height() - menu - status);
    FMenuBar->setGeometry(0, 0, width, menu);
    FClient.setGeometry(0, menu, width, client);
    FStatusBar->setGeometry(0, menu + client, width, status);
}

}  // namespace keymint
