// SPDX-License-Identifier: Apache-2.0
#pragma once

// The stored definition of the main window: every control's kind, parent,
// alignment, bounds at 96 DPI, caption and place in its parent's tab order.
// Settings of one control only (fonts, items, pictures) are made in code.

#include <array>

#include "app/Controls.h"

namespace keymint {

enum class TControlKind {
    PanelRaised,  // raised bevel, caption drawn centred
    PanelPlain,   // no bevel, no caption
    Label,
    Edit,
    Memo,
    Button,
    RadioGroup,
    CheckBox,
    Image,
};

struct TControlDefinition {
    const char* Name;
    TControlKind Kind;
    const char* Parent;  // nullptr: the window itself; parents come first
    TAlign Align;
    int Left, Top, Width, Height;
    const char* Caption;  // nullptr: none
    int TabOrder;         // -1: no tab stop
};

// The version the window's caption names, "Orvessa Keymint Version 1.3":
// part of the window as it is defined, whatever the release of the program
// (KeymintVersion.h) that shows it.
inline constexpr const char* kForm1CaptionVersion = "1.3";

inline constexpr int kDesignClientWidth = 1140;
inline constexpr int kDesignClientHeight = 866;

extern const std::array<TControlDefinition, 43> kForm1Definition;

}  // namespace keymint
