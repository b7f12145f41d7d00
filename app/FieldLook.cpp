// SPDX-License-Identifier: Apache-2.0
#include "app/FieldLook.h"

#include <QFontDatabase>
#include <QFontMetrics>
#include <QLineEdit>
#include <QPalette>
#include <QSpinBox>
#include <QWidget>

namespace keymint {
namespace {

// A pale red that leaves black text readable.
const QColor kTint(0xFF, 0xD6, 0xD6);
constexpr const char* kTintedProperty = "keymintTinted";

// Fixed pitch as the reader sees it: 'i', 'W' and '0' take the same room.
// A font's own flag is not enough: fontconfig reports some monospaced fonts
// without it, and a desktop may name a proportional font as its fixed one.
bool HasEvenAdvances(const QFont& font) {
    const QFontMetrics metrics(font);
    const int zero = metrics.horizontalAdvance(QLatin1Char('0'));
    return metrics.horizontalAdvance(QLatin1Char('i')) == zero &&
           metrics.horizontalAdvance(QLatin1Char('W')) == zero;
}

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
    if (HasEvenAdvances(font)) return font;
    // The system's choice fails the measure: the common monospaced families,
    // then any that the font database calls fixed pitch.
    QStringList families = {QStringLiteral("DejaVu Sans Mono"), QStringLiteral("Liberation Mono"),
                            QStringLiteral("Noto Sans Mono")};
    for (const QString& family : QFontDatabase::families()) {
        if (QFontDatabase::isFixedPitch(family)) families.append(family);
    }
    for (const QString& family : families) {
        QFont candidate = font;
        candidate.setFamily(family);
        if (HasEvenAdvances(candidate)) return candidate;
    }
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
