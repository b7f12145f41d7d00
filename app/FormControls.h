// SPDX-License-Identifier: Apache-2.0
#pragma once

// The main window's controls made from its stored definition
// (FormDefinition.h), the font they are drawn in, the contact block and
// the tooltips.

#include <QFont>
#include <span>

#include "app/FormDefinition.h"

namespace keymint {

class TForm;
class TMemo;

// Makes each control of the definition, in order, named, placed and sized
// as defined; throws std::logic_error for a parent not made before.
void CreateFormControls(TForm& form, std::span<const TControlDefinition> definition);

QFont WindowFont(int pixelSize);

// The maker's contact block in its memo: borderless, blue on white, nine
// lines filling the block.
void ShowContactBlock(TMemo& memo);

// One line on what the padding check box and each button do, as tooltips.
void ApplyToolTips(TForm& form);

}  // namespace keymint
