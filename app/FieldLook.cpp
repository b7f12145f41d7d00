// SPDX-License-Identifier: Apache-2.0
#include "app/FieldLook.h"

#include <QFontDatabase>
#include <QLineEdit>
#include <QPalette>
#include <QSpinBox>
#include <QWidget>

namespace keymint {
namespace {

// A pale red that leaves black text readable.
const QColor kTint(0xFF, 0xD6, 0xD6);
constexpr const char* kTintedProperty = "keymintTinted";

}  // namespace

void TintField(QWidget& field, bool tinted) {
    if (IsTinted(field) == tinted) return;
    field.setProperty(kTintedProperty, tinted);
    QPalette colours = field.palette();
    if (tinted) {
        colours.setColor(QPalette::Base, kTint);
    } else {
        colours.setColor(QPalette::Base, field.parentWidget() != nullptr
                                             ? field.parentWidget()->palette().color(QPalette::Base)
                                             : QPalette().color(QPalette::Base));
    }
    field.setPalette(colours);
}

bool IsTinted(const QWidget& field) { return field.property(kTintedProperty).toBool(); }

QFont FixedPitchFont(const QFont& like) {
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setStyleHint(QFont::Monospace);
    if (like.pixelSize() > 0) font.setPixelSize(like.pixelSize() + 1);
    return font;
}

void TidyWhenEdited(QSpinBox& box) {
    QObject::connect(&box, &QSpinBox::editingFinished, &box, [&box] {
        auto* line = box.findChild<QLineEdit*>();
        const QString written = box.locale().toString(box.value());
        if (line != nullptr && box.cleanText() != written)
            line->setText(box.prefix() + written + box.suffix());
    });
}

}  // namespace keymint
