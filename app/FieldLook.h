// SPDX-License-Identifier: Apache-2.0
#pragma once

// Two looks that fields share across the windows: the tint of a field whose
// text is faulty or stale, and the fixed-pitch font of hex text.

#include <QFont>

class QWidget;

namespace keymint {

// Tints the field's background, or takes the tint away.
void TintField(QWidget& field, bool tinted);
bool IsTinted(const QWidget& field);

// A fixed-pitch font a pixel larger than the given one: the system's fixed
// font where its glyphs measure the same width, else the first installed
// family whose glyphs do.
QFont FixedPitchFont(const QFont& like);

}  // namespace keymint
