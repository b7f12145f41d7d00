// SPDX-License-Identifier: Apache-2.0
#pragma once

// Where the window remembers what is not secret between runs: the window's
// place and size, "Mandatory padding with $80", "Use key", and the
// workbench's tab and choices. Keys, messages and PINs are never stored.
// Open with QSettings settings(kSettingsScope, kSettingsScope); tests point
// QSettings::setPath at a scratch folder.

namespace keymint {

inline constexpr const char* kSettingsScope = "keymint";

}  // namespace keymint
