#include "app/Controls.h"

#include <QPainter>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <algorithm>
#include <limits>

#include "app/AnsiText.h"
#include "app/Application.h"

namespace keymint {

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
        const auto stops = c->TabStops();
        chain.insert(chain.end(), stops.begin(), stops.end());
    }
    return chain;
}

// ---- TPanel ----

TPanel::TPanel(QWidget* parent, TBevel bevel)
    : QFrame(parent),
      TControl(static_cast<QWidget&>(*this)),
      TAlignHost(static_cast<QWidget&>(*this), bevel == TBevel::bvRaised ? 1 : 0) {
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

void TPanel::paintEvent(QPaintEvent* event) {
    QFrame::paintEvent(event);
    if (FCaption.empty()) return;
    QPainter painter(this);
    painter.drawText(contentsRect(), Qt::AlignCenter,
                     AnsiToDisplay(FCaption, TTextShape::SingleLine));
}

void TPanel::resizeEvent(QResizeEvent* event) {
    QFrame::resizeEvent(event);
    AlignControls();
}

// ---- TLabel ----

TLabel::TLabel(QWidget* parent) : QLabel(parent), TControl(static_cast<QWidget&>(*this)) {
    setTextFormat(Qt::PlainText);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
}

std::string TLabel::Caption() const { return DisplayToAnsi(text()); }

void TLabel::SetCaption(std::string caption) {
    setText(AnsiToDisplay(caption, TTextShape::SingleLine));
}

void TLabel::SetRightAligned() { setAlignment(Qt::AlignRight | Qt::AlignTop); }

// ---- TEdit ----

TEdit::TEdit(QWidget* parent) : QLineEdit(parent), TControl(static_cast<QWidget&>(*this)) {
    // A field holds text of any length, as a key field or hex result needs.
    setMaxLength(std::numeric_limits<int>::max());
}

std::string TEdit::Text() const { return DisplayToAnsi(text()); }

void TEdit::SetText(std::string text) { setText(AnsiToDisplay(text, TTextShape::SingleLine)); }

// ---- TMemo ----

TMemo::TMemo(QWidget* parent) : QTextEdit(parent), TControl(static_cast<QWidget&>(*this)) {
    setAcceptRichText(false);
    setTabChangesFocus(true);  // Tab leaves the memo; it types no tab character
}

std::string TMemo::Text() const {
    // The raw text keeps no-break spaces (byte A0) that toPlainText() would
    // turn into blanks; its paragraph separators read as CR LF.
    return DisplayToAnsi(document()->toRawText());
}

void TMemo::SetText(std::string text) {
    setPlainText(AnsiToDisplay(text, TTextShape::MultiLine));
    ApplyLineHeight();
}

void TMemo::SetLineHeight(int pixels) {
    FLineHeight = pixels;
    ApplyLineHeight();
}

// New lines typed later take the format of the line they split.
void TMemo::ApplyLineHeight() {
    if (FLineHeight <= 0) return;
    QTextBlockFormat format;
    format.setLineHeight(FLineHeight, QTextBlockFormat::FixedHeight);
    QTextCursor cursor(document());
    cursor.select(QTextCursor::Document);
    cursor.mergeBlockFormat(format);
}

void TMemo::SetScrollBars(TScrollStyle style) {
    const auto policy =
        style == TScrollStyle::ssBoth ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff;
    setVerticalScrollBarPolicy(policy);
    setHorizontalScrollBarPolicy(policy);
}

void TMemo::SetBorder(bool border) {
    setFrameStyle(border ? QFrame::StyledPanel : QFrame::NoFrame);
}

// ---- TButton ----

TButton::TButton(QWidget* parent) : QPushButton(parent), TControl(static_cast<QWidget&>(*this)) {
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

std::vector<QWidget*> TRadioGroup::TabStops() { return {FItems.begin(), FItems.end()}; }

void TRadioGroup::resizeEvent(QResizeEvent* event) {
    QGroupBox::resizeEvent(event);
    ArrangeItems();
}

// One column: the height inside the frame is shared out evenly, the
// remainder split above and below, items inset 8 pixels from the left.
void TRadioGroup::ArrangeItems() {
    if (FItems.empty()) return;
    const QRect area = contentsRect();
    const int count = static_cast<int>(FItems.size());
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
    update();
}

void TImage::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.drawImage(0, 0, FPicture);
}

}  // namespace keymint
