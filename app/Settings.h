// SPDX-License-Identifier: Apache-2.0
#pragma once

// Where the window remembers what is not secret between runs: the window's
// place and size, "Mandatory padding with $80", "Use key", and the
// workbench's tab and choices. Keys, messages and PINs are never stored.
// Open with QSettings settings(kSettingsScope, kSettingsScope); tests point
// QSettings::setPath at a scratch folder.

class QWidget;

namespace keymint {

class TCheckBox;
class TRadioGroup;

inline constexpr const char* kSettingsScope = "keymint";

// The padding check box and "Use key" as last left (checked and the first
// item the first time); each is saved whenever it changes.
void RememberMainChoices(TCheckBox& padding, TRadioGroup& use);

// The window's place and size, saved as it closes and restored once it has
// found its own.
void SaveWindowGeometry(const QWidget& frame);
void RestoreWindowGeometry(QWidget& frame);

}  // namespace keymint
