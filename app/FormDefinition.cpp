// SPDX-License-Identifier: Apache-2.0
#include "app/FormDefinition.h"

namespace keymint {
namespace {

using K = TControlKind;
// Keeps the control at its own Left and Top, counted from its parent's corner and not from the
// form's: Button6 at 0, 0 sits in the corner of Panel4, near the bottom of the window.
constexpr TAlign alNone = TAlign::alNone;
// Docks to the upper edge. Panel1 takes 249 of the form's 866 pixels of height, which leaves the
// 617 that the three columns below are given.
constexpr TAlign alTop = TAlign::alTop;
// Docks to the lower edge. Panel4 starts at 583 and is 33 high, so it ends at 616, one pixel short
// of the 617 of Panel2.
constexpr TAlign alBottom = TAlign::alBottom;
// Docks to the left, one control beside the other. Panel2 covers 0 to 473 and Panel8 goes on from
// 473 to 618, where Panel5 begins.
constexpr TAlign alLeft = TAlign::alLeft;
// Takes what the docked siblings leave. In Panel2 the upper strip ends at 26 and the lower one
// starts at 583, so Memo2 is 557 high. A change to a strip's height should be carried into the
// memo's row, to keep the defined sizes in agreement.
constexpr TAlign alClient = TAlign::alClient;
// Marks the labels and the image, which take no part in tabbing. The other rows number from 0
// within their parent, so the same number recurs under different panels, and the numbers need not
// follow the row order: Panel5 has 2 and the later Panel8 has 3. A new row also needs the array
// size of 43 raised, or the table does not compile; with a row removed and the size kept, a
// default entry would remain at the end and CreateFormControls would still go through it.
constexpr int kNoTab = -1;

}  // namespace

// clang-format off
const std::array<TControlDefinition, 43> kForm1Definition = {{
    // The top band.
    {"Panel1",      K::PanelRaised, nullptr,  alTop,    0,   0,   1140, 249, "Panel1", 0},
    {"Label2",      K::Label,       "Panel1", alNone,   672, 145, 47,   13,  "Text (hex)", kNoTab},
    {"Label3",      K::Label,       "Panel1", alNone,   610, 177, 108,  13,  "Encoded text (Base64)", kNoTab},
    {"Label1",      K::Label,       "Panel1", alNone,   80,  24,  87,   13,  "Key (16 bytes hex)", kNoTab},
    {"Image2",      K::Image,       "Panel1", alNone,   836, 10,  117,  71,  nullptr, kNoTab},
    {"Label7",      K::Label,       "Panel1", alNone,   70,  103, 111,  13,  "Session Key Variant TC", kNoTab},
    {"Label8",      K::Label,       "Panel1", alNone,   33,  127, 148,  13,  "Session Key Variant MAC Send", kNoTab},
    {"Label9",      K::Label,       "Panel1", alNone,   18,  151, 163,  13,  "Session Key Variant MAC Receive", kNoTab},
    {"Label10",     K::Label,       "Panel1", alNone,   34,  175, 147,  13,  "Session Key Variant Encryption", kNoTab},
    {"Label11",     K::Label,       "Panel1", alNone,   66,  199, 115,  13,  "Session Key Variant PIN", kNoTab},
    {"Edit2",       K::Edit,        "Panel1", alNone,   728, 137, 361,  21,  nullptr, 0},
    {"Edit3",       K::Edit,        "Panel1", alNone,   728, 169, 361,  21,  nullptr, 1},
    {"Button1",     K::Button,      "Panel1", alNone,   728, 193, 113,  33,  "Hex to Base64", 2},
    {"Button2",     K::Button,      "Panel1", alNone,   976, 193, 113,  33,  "Base64 to Hex", 3},
    {"Edit1",       K::Edit,        "Panel1", alNone,   184, 16,  249,  21,  nullptr, 4},
    {"Memo1",       K::Memo,        "Panel1", alNone,   952, 10,  137,  118, nullptr, 5},
    {"Button5",     K::Button,      "Panel1", alNone,   182, 45,  118,  33,  "Generate Variants", 6},
    {"Edit7",       K::Edit,        "Panel1", alNone,   184, 103, 249,  21,  nullptr, 7},
    {"Edit8",       K::Edit,        "Panel1", alNone,   184, 127, 249,  21,  nullptr, 8},
    {"Edit9",       K::Edit,        "Panel1", alNone,   184, 151, 249,  21,  nullptr, 9},
    {"Edit10",      K::Edit,        "Panel1", alNone,   184, 175, 249,  21,  nullptr, 10},
    {"Edit11",      K::Edit,        "Panel1", alNone,   184, 199, 249,  21,  nullptr, 11},
    {"RadioGroup1", K::RadioGroup,  "Panel1", alNone,   450, 64,  137,  157, "Use key", 12},
    {"CheckBox1",   K::CheckBox,    "Panel1", alNone,   184, 224, 161,  17,  "Mandatory padding with $80", 13},
    // The left column; its width is set by FormResize.
    {"Panel2",      K::PanelRaised, nullptr,  alLeft,   0,   249, 473,  617, "Panel2", 1},
    {"Panel3",      K::PanelPlain,  "Panel2", alTop,    1,   1,   471,  25,  nullptr, 0},
    {"Label12",     K::Label,       "Panel3", alNone,   8,   4,   132,  13,  "ASCII Text or HEX Cleartext", kNoTab},
    {"Panel4",      K::PanelPlain,  "Panel2", alBottom, 1,   583, 471,  33,  nullptr, 1},
    {"Button6",     K::Button,      "Panel4", alNone,   0,   0,   57,   25,  "Clear", 0},
    {"Memo2",       K::Memo,        "Panel2", alClient, 1,   26,  471,  557, nullptr, 2},
    // The right column fills what the others leave.
    {"Panel5",      K::PanelRaised, nullptr,  alClient, 618, 249, 522,  617, "Panel5", 2},
    {"Panel6",      K::PanelPlain,  "Panel5", alTop,    1,   1,   520,  25,  nullptr, 0},
    {"Label13",     K::Label,       "Panel6", alNone,   7,   4,   96,   13,  "Encrypted resp. Hex", kNoTab},
    {"Panel7",      K::PanelPlain,  "Panel5", alBottom, 1,   584, 520,  32,  nullptr, 1},
    {"Button7",     K::Button,      "Panel7", alNone,   0,   0,   57,   25,  "Clear", 0},
    {"Memo3",       K::Memo,        "Panel5", alClient, 1,   26,  520,  558, nullptr, 2},
    // The centre column, created after the left one so that it stacks right of it.
    {"Panel8",      K::PanelRaised, nullptr,  alLeft,   473, 249, 145,  617, nullptr, 3},
    {"Button3",     K::Button,      "Panel8", alNone,   16,  26,  113,  34,  "Tripple DES Encrypt >", 0},
    {"Button4",     K::Button,      "Panel8", alNone,   16,  72,  113,  34,  "< Triple DES Decrypt", 1},
    {"Button9",     K::Button,      "Panel8", alNone,   16,  248, 113,  33,  "ASCIIToHex >", 2},
    {"Button8",     K::Button,      "Panel8", alNone,   16,  296, 113,  33,  "< HexToASCII", 3},
    {"Button10",    K::Button,      "Panel8", alNone,   16,  120, 113,  33,  "3DES Encrypt Hex >", 4},
    {"Button11",    K::Button,      "Panel8", alNone,   16,  168, 113,  33,  "< 3DES Decrypt Hex", 5},
}};
// clang-format on

}  // namespace keymint
