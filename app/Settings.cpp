// SPDX-License-Identifier: Apache-2.0
#include "app/Settings.h"

#include <QRadioButton>
#include <QSettings>

#include "app/Controls.h"
#include "ep2/KeyUse.h"

namespace keymint {

// Keeps the main window's choices and geometry in QSettings between runs. RememberMainChoices puts
// the stored values into the controls first and connects the saving handlers afterwards, so
// restoring a choice does not write it back.
void RememberMainChoices(TCheckBox& padding, TRadioGroup& use) {
    QSettings settings(kSettingsScope, kSettingsScope);
    padding.SetChecked(settings.value(QStringLiteral("window/padding"), true).toBool());
    const int index = settings.value(QStringLiteral("window/useKey"), 0).toInt();
    // An index outside 0 to kKeyUseCount - 1 is ignored and leaves the group as it was.
    if (index >= 0 && index < static_cast<int>(kKeyUseCount)) use.SetItemIndex(index);
    QObject::connect(&padding, &QCheckBox::toggled, &padding, [](bool checked) {
        QSettings(kSettingsScope, kSettingsScope)
            .setValue(QStringLiteral("window/padding"), checked);
    });
    // Covers the buttons that exist at this moment; one added to the group later would not be
    // saved.
    for (QRadioButton* item : use.findChildren<QRadioButton*>()) {
        QObject::connect(item, &QRadioButton::toggled, &use, [&use](bool on) {
            const int chosen = use.ItemIndex();
            // A new choice toggles two buttons, the old one off and the new one on. Acting on the
            // second alone gives one write per change.
            if (on && chosen >= 0) {
                QSettings(kSettingsScope, kSettingsScope)
                    .setValue(QStringLiteral("window/useKey"), chosen);
            }
        });
    }
}

void SaveWindowGeometry(const QWidget& frame) {
    QSettings(kSettingsScope, kSettingsScope)
        .setValue(QStringLiteral("window/geometry"), frame.saveGeometry());
}

void RestoreWindowGeometry(QWidget& frame) {
    const QByteArray geometry = QSettings(kSettingsScope, kSettingsScope)
                                    .value(QStringLiteral("window/geometry"))
                                    .toByteArray();
    // With nothing stored, as on a first run, the window keeps the place it has.
    if (!geometry.isEmpty()) frame.restoreGeometry(geometry);
}

}  // namespace keymint
