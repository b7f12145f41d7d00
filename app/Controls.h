// SPDX-License-Identifier: Apache-2.0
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
#include <QPushButton>
#include <QRadioButton>
#include <QWidget>
#include <string>
#include <vector>

#include "app/ControlBase.h"
#include "app/Edit.h"
#include "app/Memo.h"

namespace keymint {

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
