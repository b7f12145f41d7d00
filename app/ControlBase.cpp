// SPDX-License-Identifier: Apache-2.0
#include "app/ControlBase.h"

#include <algorithm>

#include "app/Application.h"

namespace keymint {

// Places the window's controls and runs their event handlers. A new alignment, or new bounds for
// an aligned child, makes the parent host share out its client area again, and a child that
// changes size and is itself a host then aligns its own children. The tab order is gathered down
// the same tree. Fire ignores an unset event and catches whatever a handler throws, because Qt
// does not support exceptions passing through its event loop.
void Fire(const TNotifyEvent& event, TObject* sender) {
    if (!event) return;
    try {
        event(sender);
    } catch (...) {
        TApplication::HandleException(std::current_exception());
    }
}

// ---- TControl ----

void TControl::Place(int left, int top, int width, int height) {
    const QSize before = FWidget.size();
    FWidget.setGeometry(left, top, width, height);
    // A hidden widget gets its resize event only when shown; re-align its
    // children now so that its layout is right before that as well.
    if (FWidget.size() != before) {
        if (auto* host = dynamic_cast<TAlignHost*>(this)) host->AlignControls();
    }
}

// For an aligned control these bounds are only partly kept: alTop keeps the height given here,
// while the parent sets its position and width again.
void TControl::SetBounds(int left, int top, int width, int height) {
    Place(left, top, width, height);
    if (FAlign == TAlign::alNone) return;
    if (auto* host = dynamic_cast<TAlignHost*>(FWidget.parentWidget())) host->AlignControls();
}

void TControl::SetAlign(TAlign align) {
    FAlign = align;
    if (auto* host = dynamic_cast<TAlignHost*>(FWidget.parentWidget())) host->AlignControls();
}

// ---- TAlignHost ----

std::vector<TControl*> TAlignHost::ChildControls() {
    std::vector<TControl*> controls;
    for (QObject* child : FSelf.children()) {
        if (auto* control = dynamic_cast<TControl*>(child)) controls.push_back(control);
    }
    return controls;
}

void TAlignHost::AlignControls() {
    if (FAligning) return;  // the children's own SetBounds come back here
    FAligning = true;
    // In a 200 by 100 host with inset 1, a top child of height 20 moves top to 21, a bottom child
    // of height 10 moves bottom to 89, a left child of width 50 gets height 68, and the client
    // child gets 148 by 68 at (51, 21).
    int left = FInset;
    int top = FInset;
    int right = FSelf.width() - FInset;
    int bottom = FSelf.height() - FInset;
    const auto children = ChildControls();
    // Kind by kind, each kind in creation order: tops, bottoms, lefts, client.
    for (TControl* c : children) {
        if (c->Align() != TAlign::alTop) continue;
        c->Place(left, top, right - left, c->Height());
        top += c->Height();
    }
    for (TControl* c : children) {
        if (c->Align() != TAlign::alBottom) continue;
        c->Place(left, bottom - c->Height(), right - left, c->Height());
        bottom -= c->Height();
    }
    for (TControl* c : children) {
        if (c->Align() != TAlign::alLeft) continue;
        c->Place(left, top, c->Width(), std::max(0, bottom - top));
        left += c->Width();
    }
    for (TControl* c : children) {
        if (c->Align() != TAlign::alClient) continue;
        c->Place(left, top, std::max(0, right - left), std::max(0, bottom - top));
    }
    FAligning = false;
}

std::vector<QWidget*> TAlignHost::TabChain() {
    auto children = ChildControls();
    std::erase_if(children, [](TControl* c) { return c->TabOrder() < 0; });
    std::stable_sort(children.begin(), children.end(),
                     [](TControl* a, TControl* b) { return a->TabOrder() < b->TabOrder(); });
    std::vector<QWidget*> chain;
    for (TControl* c : children) {
        // A panel answers with its own TabChain, so nested controls follow in place; a panel whose
        // order is -1 drops out with all its children.
        const auto stops = c->TabStops();
        chain.insert(chain.end(), stops.begin(), stops.end());
    }
    return chain;
}

}  // namespace keymint
