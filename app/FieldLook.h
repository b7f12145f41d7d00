// SPDX-License-Identifier: Apache-2.0
#pragma once

// Looks that fields share across the windows: the tint of a field whose
// text is faulty or stale, the fixed-pitch font of hex text, and numbers
// shown as written.

#include <QFont>

class QSpinBox;
class QWidget;

namespace keymint {

// Tints the field's background, or takes the tint away.
void TintField(QWidget& field, bool tinted);
bool IsTinted(const QWidget& field);

// A fixed-pitch font a pixel larger than the given one: the system's fixed
// font where its glyphs measure the same width, else the first installed
// family whose glyphs do.
QFont FixedPitchFont(const QFont& like);

// Once editing ends the spin box writes its number its own way, whatever
// was typed: "008" becomes "8".
void TidyWhenEdited(QSpinBox& box);

}  // namespace keymint
