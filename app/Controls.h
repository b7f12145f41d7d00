#pragma once

// A thin layer over Qt Widgets with the control kinds and the few properties
// that the window's handlers use: texts as byte strings (see AnsiText.h), the
// selected item of a radio group, the checked state of a check box, click
// events, bounds in the parent's client coordinates, and an alignment that
// the parent re-applies whenever its size changes.

#include <QCheckBox>
#include <QFrame>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTextEdit>
#include <QWidget>
#include <functional>
#include <string>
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

class TPanel : public QFrame, public TControl, public TAlignHost {
    Q_OBJECT
  public:
    enum class TBevel { bvNone, bvRaised };
    TPanel(QWidget* parent, TBevel bevel);
    std::string Caption() const { return FCaption; }
    void SetCaption(std::string caption);
    std::vector<QWidget*> TabStops() override { return TabChain(); }

  protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

  private:
    std::string FCaption;
};

class TLabel : public QLabel, public TControl {
    Q_OBJECT
  public:
    explicit TLabel(QWidget* parent);
    std::string Caption() const;
    void SetCaption(std::string caption);
    void SetRightAligned();
};

class TEdit : public QLineEdit, public TControl {
    Q_OBJECT
  public:
    explicit TEdit(QWidget* parent);
    std::string Text() const;
    void SetText(std::string text);
};

// A multi-line field of plain text; its lines wrap at the field's width.
class TMemo : public QTextEdit, public TControl {
    Q_OBJECT
  public:
    enum class TScrollStyle { ssNone, ssBoth };
    explicit TMemo(QWidget* parent);
    std::string Text() const;
    void SetText(std::string text);
    void SetScrollBars(TScrollStyle style);
    void SetBorder(bool border);
    // Line pitch in pixels instead of the font's own; 0 for the font's.
    void SetLineHeight(int pixels);

  private:
    void ApplyLineHeight();

    int FLineHeight = 0;
};

class TButton : public QPushButton, public TControl {
    Q_OBJECT
  public:
    explicit TButton(QWidget* parent);
    std::string Caption() const;
    void SetCaption(std::string caption);
    TNotifyEvent OnClick;
};

class TCheckBox : public QCheckBox, public TControl {
    Q_OBJECT
  public:
    explicit TCheckBox(QWidget* parent);
    std::string Caption() const;
    void SetCaption(std::string caption);
    bool Checked() const { return isChecked(); }
    void SetChecked(bool checked) { setChecked(checked); }
};

// A framed group of radio buttons in one column, one of which (or none) is
// selected. Tab stops at the selected button only, arrow keys move within.
class TRadioGroup : public QGroupBox, public TControl {
    Q_OBJECT
  public:
    explicit TRadioGroup(QWidget* parent);
    std::string Caption() const;
    void SetCaption(std::string caption);
    void SetItems(const std::vector<std::string>& items);
    int ItemIndex() const;  // -1 when no item is selected
    void SetItemIndex(int index);
    std::vector<QWidget*> TabStops() override;

  protected:
    void resizeEvent(QResizeEvent* event) override;

  private:
    void ArrangeItems();
    void UpdateTabStop();

    std::vector<QRadioButton*> FItems;
};

// A picture drawn at its own size in the top left corner, never stretched.
class TImage : public QWidget, public TControl {
    Q_OBJECT
  public:
    explicit TImage(QWidget* parent);
    const QImage& Picture() const { return FPicture; }
    void SetPicture(QImage picture);

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    QImage FPicture;
};

}  // namespace keymint
