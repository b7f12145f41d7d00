// SPDX-License-Identifier: Apache-2.0
#pragma once

// What every control of the window shares: its place in the parent's client
// coordinates, an alignment that the parent re-applies whenever its size
// changes, its place in the tab order, and click events whose handlers'
// exceptions go to the application's default handling.

#include <QObject>
#include <QWidget>
#include <functional>
#include <vector>

namespace keymint {

using TObject = QObject;
using TNotifyEvent = std::function<void(TObject* Sender)>;

// Runs an event's handler, if one is set; an exception that escapes it goes
// to the application's default handling.
void Fire(const TNotifyEvent& event, TObject* sender);

// How a parent places a child: alTop and alBottom take the full width of what
// is left and stack from the top or bottom edge, alLeft takes the full height
// and stacks from the left, alClient fills the rest.
enum class TAlign { alNone, alTop, alBottom, alLeft, alClient };

// Placement shared by every control. Setting the bounds of an aligned control
// makes its parent re-align all its children.
class TControl {
public:
    virtual ~TControl() = default;
    TControl(const TControl&) = delete;
    TControl& operator=(const TControl&) = delete;

    QWidget& Widget() { return FWidget; }
    int Left() const { return FWidget.x(); }
    int Top() const { return FWidget.y(); }
    int Width() const { return FWidget.width(); }
    int Height() const { return FWidget.height(); }
    void SetBounds(int left, int top, int width, int height);
    void SetWidth(int width) { SetBounds(Left(), Top(), width, Height()); }

    TAlign Align() const { return FAlign; }
    void SetAlign(TAlign align);

    // Position among the parent's tab stops; -1 for a control that is none.
    int TabOrder() const { return FTabOrder; }
    void SetTabOrder(int order) { FTabOrder = order; }

    // The widgets that Tab visits for this control, in order.
    virtual std::vector<QWidget*> TabStops() { return {&FWidget}; }

    // Places the widget without telling the parent; the parent's alignment
    // calls this.
    void Place(int left, int top, int width, int height);

protected:
    explicit TControl(QWidget& widget) : FWidget(widget) {}

private:
    QWidget& FWidget;
    TAlign FAlign = TAlign::alNone;
    int FTabOrder = -1;
};

// A container that places its aligned children inside its client area, the
// widget less an inset on every side (the bevel of a panel).
class TAlignHost {
public:
    virtual ~TAlignHost() = default;
    TAlignHost(const TAlignHost&) = delete;
    TAlignHost& operator=(const TAlignHost&) = delete;

    void AlignControls();

    // The child controls in tab order, their own children following them.
    std::vector<QWidget*> TabChain();

protected:
    TAlignHost(QWidget& self, int inset) : FSelf(self), FInset(inset) {}

private:
    std::vector<TControl*> ChildControls();

    QWidget& FSelf;
    int FInset;
    bool FAligning = false;
};

}  // namespace keymint
