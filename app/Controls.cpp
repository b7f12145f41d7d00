// SPDX-License-Identifier: Apache-2.0
#include "app/Controls.h"

#include <QPainter>
#include <algorithm>

#include "app/AnsiText.h"
#include "app/Application.h"

namespace keymint {

// ---- TPanel ----

TPanel::TPanel(QWidget* parent, TBevel bevel)
    : QFrame(parent),
      TControl(static_cast<QWidget&>(*this)),
      TAlignHost(static_cast<QWidget&>(*this), bevel == TBevel::bvRaised ? 1 : 0) {
    // The raised frame is one pixel wide, the same as the inset handed to TAlignHost, so aligned
    // children stop short of the bevel.
    if (bevel == TBevel::bvRaised) {
        setFrameStyle(QFrame::Panel | QFrame::Raised);
        setLineWidth(1);
    } else {
        setFrameStyle(QFrame::NoFrame);
    }
}

void TPanel::SetCaption(std::string caption) {
    FCaption = std::move(caption);
    update();
}

// The base class draws the frame first and the caption goes inside it; child widgets are painted
// later and cover the caption where they lie.
void TPanel::paintEvent(QPaintEvent* event) {
    QFrame::paintEvent(event);
    if (FCaption.empty()) return;
    QPainter painter(this);
    painter.drawText(contentsRect(), Qt::AlignCenter,
                     AnsiToDisplay(FCaption, TTextShape::SingleLine));
}

// Qt sends this to a visible panel; for a hidden one Place has already aligned the children.
// Aligning twice gives the same layout.
void TPanel::resizeEvent(QResizeEvent* event) {
    QFrame::resizeEvent(event);
    AlignControls();
}

// ---- TLabel ----

TLabel::TLabel(QWidget* parent) : QLabel(parent), TControl(static_cast<QWidget&>(*this)) {
    // Without this QLabel would guess the format, and a caption with tags in it would be drawn as
    // rich text.
    setTextFormat(Qt::PlainText);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
}

std::string TLabel::Caption() const { return DisplayToAnsi(text()); }

void TLabel::SetCaption(std::string caption) {
    setText(AnsiToDisplay(caption, TTextShape::SingleLine));
}

void TLabel::SetRightAligned() { setAlignment(Qt::AlignRight | Qt::AlignTop); }

// ---- TButton ----

TButton::TButton(QWidget* parent) : QPushButton(parent), TControl(static_cast<QWidget&>(*this)) {
    // OnClick is read at each click, not here, so it may be set or replaced after construction.
    connect(this, &QPushButton::clicked, this, [this] { Fire(OnClick, this); });
}

std::string TButton::Caption() const { return DisplayToAnsi(text()); }

void TButton::SetCaption(std::string caption) {
    setText(AnsiToDisplay(caption, TTextShape::SingleLine));
}

// ---- TCheckBox ----

TCheckBox::TCheckBox(QWidget* parent) : QCheckBox(parent), TControl(static_cast<QWidget&>(*this)) {}

std::string TCheckBox::Caption() const { return DisplayToAnsi(text()); }

void TCheckBox::SetCaption(std::string caption) {
    setText(AnsiToDisplay(caption, TTextShape::SingleLine));
}

// ---- TRadioGroup ----

TRadioGroup::TRadioGroup(QWidget* parent)
    : QGroupBox(parent), TControl(static_cast<QWidget&>(*this)) {
    setAutoFillBackground(true);  // hides what the parent draws beneath, as its caption
}

std::string TRadioGroup::Caption() const { return DisplayToAnsi(title()); }

void TRadioGroup::SetCaption(std::string caption) {
    setTitle(AnsiToDisplay(caption, TTextShape::SingleLine));
}

// Replaces the whole list: the selection goes with the deleted buttons, so ItemIndex gives -1
// until one is chosen. The buttons take their names from the group, KindItem0 and KindItem1 for a
// group named Kind, so the group must be named first.
void TRadioGroup::SetItems(const std::vector<std::string>& items) {
    for (QRadioButton* item : FItems) delete item;
    FItems.clear();
    for (std::size_t i = 0; i < items.size(); ++i) {
        auto* item = new QRadioButton(AnsiToDisplay(items[i], TTextShape::SingleLine), this);
        item->setObjectName(objectName() + QStringLiteral("Item%1").arg(i));
        connect(item, &QRadioButton::toggled, this, [this] { UpdateTabStop(); });
        FItems.push_back(item);
    }
    ArrangeItems();
    UpdateTabStop();
}

int TRadioGroup::ItemIndex() const {
    for (std::size_t i = 0; i < FItems.size(); ++i) {
        if (FItems[i]->isChecked()) return static_cast<int>(i);
    }
    return -1;
}

// An index outside the list, such as 3 with three items, clears the selection, after which
// ItemIndex gives -1.
void TRadioGroup::SetItemIndex(int index) {
    const bool valid = index >= 0 && static_cast<std::size_t>(index) < FItems.size();
    if (valid) {
        FItems[static_cast<std::size_t>(index)]->setChecked(true);
        return;
    }
    // An exclusive button refuses to be unchecked; lift that for a moment.
    for (QRadioButton* item : FItems) {
        item->setAutoExclusive(false);
        item->setChecked(false);
        item->setAutoExclusive(true);
    }
}

// Every button is listed, not just the current stop, so the tab order stays right when the
// selection moves; the focus policies set by UpdateTabStop decide where Tab stops.
std::vector<QWidget*> TRadioGroup::TabStops() { return {FItems.begin(), FItems.end()}; }

void TRadioGroup::resizeEvent(QResizeEvent* event) {
    QGroupBox::resizeEvent(event);
    ArrangeItems();
}

// One column: the height inside the frame is shared out evenly, the
// remainder split above and below, items inset 8 pixels from the left.
void TRadioGroup::ArrangeItems() {
    // Keeps the division by the item count below from dividing by zero, as a resize can come
    // before SetItems.
    if (FItems.empty()) return;
    const QRect area = contentsRect();
    const int count = static_cast<int>(FItems.size());
    // With 50 pixels for 4 items each gets 12 and 2 are left over, so the column starts 1 pixel
    // below the top of the area.
    const int itemHeight = area.height() / count;
    const int top = area.top() + (area.height() % count) / 2;
    for (int i = 0; i < count; ++i) {
        FItems[static_cast<std::size_t>(i)]->setGeometry(8, top + i * itemHeight, width() - 10,
                                                         itemHeight);
    }
}

// Only the selected button (the first when none is) is a Tab stop; clicks
// and arrow keys still reach every button.
void TRadioGroup::UpdateTabStop() {
    // ItemIndex gives -1 when nothing is selected; max turns that into the first button, so Tab
    // can still enter the group.
    const int selected = std::max(0, ItemIndex());
    for (std::size_t i = 0; i < FItems.size(); ++i) {
        const bool stop = static_cast<int>(i) == selected;
        FItems[i]->setFocusPolicy(stop ? Qt::StrongFocus : Qt::ClickFocus);
    }
}

// ---- TImage ----

TImage::TImage(QWidget* parent) : QWidget(parent), TControl(static_cast<QWidget&>(*this)) {}

void TImage::SetPicture(QImage picture) {
    FPicture = std::move(picture);
    // Qt knows nothing of FPicture, so the repaint has to be asked for.
    update();
}

void TImage::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.drawImage(0, 0, FPicture);
}

}  // namespace keymint
