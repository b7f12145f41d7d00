// SPDX-License-Identifier: Apache-2.0
// The window as it is built and shown: every control's place and size, the
// column rule on resizing, the minimum size, the tab chain and the texts and
// settings it starts with.

#include <gtest/gtest.h>

#include <QApplication>
#include <QFontInfo>
#include <QTest>
#include <vector>

#include "app/Application.h"
#include "app/Artwork.h"
#include "app/FormMain.h"
#include "tests/app/WindowFixture.h"

namespace keymint::testing {
namespace {

// Compares measured geometry, captions, pictures and focus moves with tables of literal values.
// Tests in the WindowDefinition group build a bare TForm1 and look at it before it is shown, when
// the columns still have their defined widths. The others use the fixture's shown window, in which
// FormResize has already divided the width anew, so the same panels have different expected sizes
// there. Rectangles are relative to the parent control, which is why a wrong parent and a wrong
// position are tested separately.
struct Bounds {
    const char* name;
    int left, top, width, height;
};

// clang-format off
// The window definition at 96 DPI, relative to each parent's client area.
const Bounds kDesignBounds[] = {
    {"Panel1", 0, 0, 1140, 249},      {"Panel2", 0, 249, 473, 617},
    {"Panel8", 473, 249, 145, 617},   {"Panel5", 618, 249, 522, 617},
    {"Label1", 80, 24, 87, 13},       {"Edit1", 184, 16, 249, 21},
    {"Button5", 182, 45, 118, 33},    {"Label7", 70, 103, 111, 13},
    {"Edit7", 184, 103, 249, 21},     {"Label8", 33, 127, 148, 13},
    {"Edit8", 184, 127, 249, 21},     {"Label9", 18, 151, 163, 13},
    {"Edit9", 184, 151, 249, 21},     {"Label10", 34, 175, 147, 13},
    {"Edit10", 184, 175, 249, 21},    {"Label11", 66, 199, 115, 13},
    {"Edit11", 184, 199, 249, 21},    {"CheckBox1", 184, 224, 161, 17},
    {"RadioGroup1", 450, 64, 137, 157}, {"Label2", 672, 145, 47, 13},
    {"Edit2", 728, 137, 361, 21},     {"Label3", 610, 177, 108, 13},
    {"Edit3", 728, 169, 361, 21},     {"Button1", 728, 193, 113, 33},
    {"Button2", 976, 193, 113, 33},   {"Image2", 836, 10, 117, 71},
    {"Memo1", 952, 10, 137, 118},
    {"Panel3", 1, 1, 471, 25},        {"Label12", 8, 4, 132, 13},
    {"Panel4", 1, 583, 471, 33},      {"Button6", 0, 0, 57, 25},
    {"Memo2", 1, 26, 471, 557},
    {"Button3", 16, 26, 113, 34},     {"Button4", 16, 72, 113, 34},
    {"Button10", 16, 120, 113, 33},   {"Button11", 16, 168, 113, 33},
    {"Button9", 16, 248, 113, 33},    {"Button8", 16, 296, 113, 33},
    {"Panel6", 1, 1, 520, 25},        {"Label13", 7, 4, 96, 13},
    {"Panel7", 1, 584, 520, 32},      {"Button7", 0, 0, 57, 25},
    {"Memo3", 1, 26, 520, 558},
};
// clang-format on

QRect Geometry(const QWidget& form, const char* name) {
    // A missing control yields a rectangle of -1 values, which no table row contains, so the
    // comparison fails under the control's name instead of crashing.
    const auto* control = form.findChild<QWidget*>(QLatin1String(name));
    return control ? control->geometry() : QRect(-1, -1, -1, -1);
}

TEST(WindowDefinition, PlacesAll43ControlsAsDefinedBeforeTheFirstResize) {
    TForm1 form;  // built, not yet shown: FormResize has not run
    // Guards the table itself: a row lost in editing would otherwise just go untested.
    ASSERT_EQ(std::size(kDesignBounds), 43u);
    EXPECT_EQ(form.ClientWidth(), 1140);
    EXPECT_EQ(form.ClientHeight(), 866);
    // The outer size is the client size plus a frame of 8 x 28: 1140 + 8 = 1148 and 866 + 28 =
    // 894.
    EXPECT_EQ(form.Width(), 1148);
    EXPECT_EQ(form.Height(), 894);
    // The columns stand at 473, 145 and 522 here, which add up to 1140. Once shown they become
    // 497, 145 and 498, so this loop works only on a form that has not been resized.
    for (const Bounds& b : kDesignBounds) {
        EXPECT_EQ(Geometry(form, b.name), QRect(b.left, b.top, b.width, b.height)) << b.name;
    }
}

// Covers a sample with different depths of nesting, down to a label inside a strip inside a
// column. The form itself appears as a parent under its object name, Form1.
TEST(WindowDefinition, ControlsSitInTheirParents) {
    TForm1 form;
    const std::pair<const char*, const char*> parents[] = {
        {"Edit1", "Panel1"},  {"RadioGroup1", "Panel1"}, {"Memo1", "Panel1"},
        {"Panel3", "Panel2"}, {"Label12", "Panel3"},     {"Button6", "Panel4"},
        {"Memo2", "Panel2"},  {"Label13", "Panel6"},     {"Button7", "Panel7"},
        {"Memo3", "Panel5"},  {"Button11", "Panel8"},    {"Panel8", "Form1"},
    };
    for (const auto& [child, parent] : parents) {
        const auto* widget = form.findChild<QWidget*>(QLatin1String(child));
        ASSERT_NE(widget, nullptr) << child;
        EXPECT_EQ(widget->parentWidget()->objectName(), QLatin1String(parent)) << child;
    }
}

// The bounds follow from the definition table: Memo1 ends at 952 + 137 = 1089 and Button1 at 193 +
// 33 = 226. Moving or resizing either control changes the expected minimum.
TEST(WindowDefinition, FormCreateRaisesASmallWindowToItsMinimumSize) {
    TForm1 form;
    // Both sides start too small, so a single call has to raise the width as well as the height.
    form.SetClientSize(500, 100);  // outer 508 x 128, below both bounds
    form.FormCreate(&form);
    // Width bound: Memo1's right edge 1089 + 50; height bound: Button1's
    // bottom edge 226 + 50; both are outer sizes (frame 8 x 28).
    EXPECT_EQ(form.Width(), 1139);
    EXPECT_EQ(form.Height(), 276);
    // The client gets the outer size less the frame: 1139 - 8 = 1131 and 276 - 28 = 248.
    EXPECT_EQ(form.ClientWidth(), 1131);
    EXPECT_EQ(form.ClientHeight(), 248);
}

using WindowLayout = WindowTest;

TEST_F(WindowLayout, StartsWithTitleCaptionAndSettings) {
    // The cast is valid only if the test program created its application object as a TApplication.
    EXPECT_EQ(static_cast<TApplication*>(qApp)->Title(), "Orvessa Keymint");
    EXPECT_EQ(form->Caption(), "Orvessa Keymint Version 1.3");
    EXPECT_EQ(form->ClientWidth(), 1140);
    EXPECT_EQ(form->ClientHeight(), 866);
    // SetUp has cleared the stored settings, so these are the defaults of a first run: padding on
    // and the plain key selected.
    EXPECT_TRUE(form->CheckBox1->Checked());
    EXPECT_EQ(form->RadioGroup1->ItemIndex(), 0);
    for (const char* name : {"Edit1", "Edit2", "Edit3", "Edit7", "Edit8", "Edit9", "Edit10",
                             "Edit11", "Memo2", "Memo3"}) {
        EXPECT_EQ(Text(name), "") << name;
    }
    // The CommandStatus cases expect the same wording, without the arrows, in front of the colon,
    // so a changed caption concerns both places.
    for (const auto& [button, caption] :
         std::vector<std::pair<TButton*, std::string>>{{form->Button3, "Tripple DES Encrypt >"},
                                                       {form->Button4, "< Triple DES Decrypt"},
                                                       {form->Button10, "3DES Encrypt Hex >"},
                                                       {form->Button11, "< 3DES Decrypt Hex"},
                                                       {form->Button9, "ASCIIToHex >"},
                                                       {form->Button8, "< HexToASCII"},
                                                       {form->Button5, "Generate Variants"},
                                                       {form->Button6, "Clear"}}) {
        EXPECT_EQ(button->Caption(), caption);
    }
    EXPECT_EQ(form->CheckBox1->Caption(), "Mandatory padding with $80");
    EXPECT_EQ(form->RadioGroup1->Caption(), "Use key");
    EXPECT_EQ(form->Panel1->Caption(), "Panel1");
    EXPECT_EQ(form->Panel8->Caption(), "");
}

TEST_F(WindowLayout, RadioGroupOffersSixKeysInOneColumn) {
    const char* items[] = {"Plain key",           "Variant TC",         "Variant MAC Send",
                           "Variant MAC Receive", "Variant Encryption", "Variant PIN"};
    // Starts below 0 so that a first item at the very top would pass; after that each item must
    // lie lower than the one before.
    int lastTop = -1;
    for (int i = 0; i < 6; ++i) {
        // Items carry the group's name and their index. The order matters beyond the display,
        // since the index decides which key a command uses.
        const QString name = QStringLiteral("RadioGroup1Item%1").arg(i);
        auto* item = form->RadioGroup1->findChild<QRadioButton*>(name);
        ASSERT_NE(item, nullptr) << i;
        EXPECT_EQ(item->text(), QLatin1String(items[i]));
        EXPECT_GT(item->y(), lastTop);
        lastTop = item->y();
    }
}

TEST_F(WindowLayout, ContactBlockHasNineLinesOfExampleValues) {
    // Nine lines mean eight CR LF breaks. A break after the last line would give a tenth, empty
    // entry and fail the count.
    const QStringList lines = QString::fromLatin1(form->Memo1->Text()).split(QLatin1String("\r\n"));
    ASSERT_EQ(lines.size(), 9);
    EXPECT_TRUE(lines[3].isEmpty());
    EXPECT_TRUE(lines[4].startsWith(QLatin1String("Tel +00 ")));
    EXPECT_TRUE(lines[5].startsWith(QLatin1String("Fax +00 ")));
    EXPECT_TRUE(lines[6].endsWith(QLatin1String("@example.com")));
    EXPECT_TRUE(lines[7].isEmpty());
    EXPECT_EQ(lines[8], QLatin1String("www.example.com"));
    // QFontInfo tells the size of the font really used, which can differ from the one requested.
    EXPECT_EQ(QFontInfo(form->Memo1->font()).pixelSize(), 12);
    EXPECT_EQ(form->Memo1->palette().color(QPalette::Text), QColor(Qt::blue));
    // Without frame and scroll bar the block looks like plain text on the panel; the two message
    // memos show their bars permanently.
    EXPECT_EQ(form->Memo1->frameStyle(), int(QFrame::NoFrame));
    EXPECT_EQ(form->Memo1->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    EXPECT_EQ(form->Memo2->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    EXPECT_EQ(form->Memo3->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    EXPECT_EQ(QFontInfo(form->Edit1->font()).pixelSize(), 11);
}

TEST_F(WindowLayout, PicturesHaveTheirSizesAndPalettes) {
    const QImage& logo = form->Image2->Picture();
    // This is the size of the picture, not of the control: Image2 measures 117 x 71.
    EXPECT_EQ(logo.size(), QSize(80, 64));
    EXPECT_EQ(logo.format(), QImage::Format_Indexed8);
    EXPECT_EQ(logo.colorCount(), 256);
    EXPECT_FALSE(form->windowIcon().isNull());
    // The window holds a QIcon, which tells little about its source, so the image is made again to
    // check its size and palette.
    const QImage icon = MakeIcon();
    EXPECT_EQ(icon.size(), QSize(32, 32));
    EXPECT_EQ(icon.format(), QImage::Format_Indexed8);
    // QImage has no format with 4 bits per pixel, so a picture of 16 colours is also Indexed8 and
    // only the length of its colour table shows the difference.
    EXPECT_EQ(icon.colorCount(), 16);
}

TEST_F(WindowLayout, FieldsAndMemosAreNamedAfterTheirLabels) {
    // The accessible name is what a screen reader announces, as a field does not speak the label
    // beside it by itself.
    const std::pair<QWidget*, const char*> named[] = {
        {form->Edit1, "Key (16 bytes hex)"},    {form->Edit9, "Session Key Variant MAC Receive"},
        {form->Edit3, "Encoded text (Base64)"}, {form->Memo2, "ASCII Text or HEX Cleartext"},
        {form->Memo3, "Encrypted resp. Hex"},
    };
    for (const auto& [widget, name] : named)
        EXPECT_EQ(widget->accessibleName(), QLatin1String(name));
}

// Shown at the design size, FormResize has given the columns 497 | 145 | 498.
TEST_F(WindowLayout, ColumnsShareTheDesignWidth) {
    // (1140 - 145) / 2 is 497.5, so the left column gets 497 and the right one the remaining 498.
    // Strips and memos are 2 narrower than their column for its border of 1 on each side. Heights
    // stay as defined, and Button3 does not move because the centre column keeps its width.
    const Bounds shown[] = {
        {"Panel2", 0, 249, 497, 617},   {"Panel8", 497, 249, 145, 617},
        {"Panel5", 642, 249, 498, 617}, {"Panel3", 1, 1, 495, 25},
        {"Panel4", 1, 583, 495, 33},    {"Memo2", 1, 26, 495, 557},
        {"Panel6", 1, 1, 496, 25},      {"Panel7", 1, 584, 496, 32},
        {"Memo3", 1, 26, 496, 558},     {"Button3", 16, 26, 113, 34},
    };
    for (const Bounds& b : shown) {
        EXPECT_EQ(Geometry(*form, b.name), QRect(b.left, b.top, b.width, b.height)) << b.name;
    }
}

struct ResizeCase {
    int clientWidth, clientHeight;
    // The three add up to clientWidth; an odd remainder goes to the right column.
    int left, centre, right;  // column widths
};

// Prints the client size, by which a failing row can be recognised.
void PrintTo(const ResizeCase& c, std::ostream* os) {
    *os << c.clientWidth << " x " << c.clientHeight;
}

class WindowResize : public WindowTest, public ::testing::WithParamInterface<ResizeCase> {};

// Worked for a width of 1400: 1400 - 145 = 1255, half of it is 627 rounded down, and 628 is left
// for the right column. At 146 a single pixel remains, so the left column gets 0 and the right one
// 1.
TEST_P(WindowResize, LeftColumnTakesHalfTheWidthBesideTheCentreRoundedDown) {
    const ResizeCase& c = GetParam();
    form->resize(c.clientWidth, c.clientHeight);
    // Panel1 spans the whole client width, so its width tells when the layout has followed the
    // resize.
    ASSERT_TRUE(QTest::qWaitFor([&] { return form->Panel1->Width() == c.clientWidth; }));
    EXPECT_EQ(form->Panel2->Width(), c.left);
    EXPECT_EQ(form->Panel8->Width(), c.centre);
    EXPECT_EQ(form->Panel5->Width(), c.right);
    // Each column starts where the one before it ends, leaving neither gap nor overlap.
    EXPECT_EQ(form->Panel8->Left(), c.left);
    EXPECT_EQ(form->Panel5->Left(), c.left + c.centre);
    // Panel1 keeps its height of 249 above the columns. For a client height of 500 this leaves
    // 251, of which Memo2 gets 251 - 2 - 25 - 33 = 191 and Memo3 192, its lower strip being 1
    // less.
    const int columnHeight = c.clientHeight - 249;
    for (TPanel* column : {form->Panel2, form->Panel8, form->Panel5}) {
        EXPECT_EQ(column->Height(), columnHeight) << column->objectName().toStdString();
    }
    // Inside the columns the strips keep their heights and the memos fill the rest.
    EXPECT_EQ(form->Memo2->Height(), columnHeight - 2 - 25 - 33);
    EXPECT_EQ(form->Memo3->Height(), columnHeight - 2 - 25 - 32);
    // At a client width of 146 the right column is 1 wide, less than its two borders; the memo's
    // width then stops at 0 instead of becoming -1.
    EXPECT_EQ(form->Memo3->Width(), std::max(0, c.right - 2));
    EXPECT_EQ(form->Panel4->Top(), columnHeight - 1 - 33);
}

INSTANTIATE_TEST_SUITE_P(ClientSizes, WindowResize,
                         ::testing::Values(ResizeCase{146, 866, 0, 145, 1},
                                           ResizeCase{1000, 866, 427, 145, 428},
                                           ResizeCase{1140, 500, 497, 145, 498},
                                           ResizeCase{1400, 1000, 627, 145, 628}),
                         [](const auto& info) {
                             // GoogleTest accepts only letters, digits and underscores in these
                             // names and needs them to be distinct, hence forms such as
                             // Client1140x500.
                             return "Client" + std::to_string(info.param.clientWidth) + "x" +
                                    std::to_string(info.param.clientHeight);
                         });

// Where Tab goes from each control; a radio button stands for its group.
QString FocusName() {
    QWidget* focus = QApplication::focusWidget();
    // Lost focus gets a readable entry of its own in the list of visited controls.
    if (focus == nullptr) return QStringLiteral("(none)");
    // The focus lies on a single radio button, whose parent is the group, so the result does not
    // depend on which item is selected.
    if (qobject_cast<QRadioButton*>(focus)) return focus->parentWidget()->objectName();
    return focus->objectName();
}

TEST_F(WindowLayout, TabKeyWalksTheControlsInTabOrderAndStartsAgain) {
    // Edit2 stands at both ends: after the 24 controls one more Tab has to lead back to the start.
    // The memos are in the chain too, so Tab must leave them and not insert a tab character.
    const QStringList chain = {
        "Edit2",   "Edit3",    "Button1",  "Button2", "Edit1",   "Memo1",       "Button5",
        "Edit7",   "Edit8",    "Edit9",    "Edit10",  "Edit11",  "RadioGroup1", "CheckBox1",
        "Button6", "Memo2",    "Button7",  "Memo3",   "Button3", "Button4",     "Button9",
        "Button8", "Button10", "Button11", "Edit2",
    };
    QApplication::setActiveWindow(form.get());
    // Focus is reported only in an active window, so the walk cannot begin earlier.
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    form->Edit2->setFocus(Qt::TabFocusReason);
    QStringList visited = {FocusName()};
    for (int i = 1; i < chain.size(); ++i) {
        // The key goes to whatever has the focus at that moment, so a wrong turn shows in the rest
        // of the list as well.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        visited << FocusName();
    }
    // Compared as a whole after the walk, so a failure shows the complete path taken.
    EXPECT_EQ(visited, chain);
}

TEST_F(WindowLayout, TabReachesTheRadioGroupAtItsSelectedItem) {
    form->RadioGroup1->SetItemIndex(3);
    QApplication::setActiveWindow(form.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    form->Edit11->setFocus(Qt::TabFocusReason);
    QTest::keyClick(form->Edit11, Qt::Key_Tab);
    // The object name is read directly because FocusName would answer with the group and hide
    // which item has the focus.
    EXPECT_EQ(QApplication::focusWidget()->objectName(), QLatin1String("RadioGroup1Item3"));
    // One more Tab leaves the group altogether; it must not stop at the item with index 4.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(FocusName(), QLatin1String("CheckBox1"));
}

}  // namespace
}  // namespace keymint::testing
