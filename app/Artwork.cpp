// SPDX-License-Identifier: Apache-2.0
#include "app/Artwork.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QVector>

namespace keymint {
namespace {

// These four colours serve the drawing and both colour tables, so a change here moves a picture
// and its palette together. The other entries of the icon's table are fixed numbers and do not
// follow.
const QColor kDeepBlue(0x0B, 0x3C, 0x7D);
const QColor kLightBlue(0x3F, 0x8F, 0xD8);
const QColor kGold(0xF2, 0xB1, 0x34);
const QColor kGoldShade(0xB9, 0x7A, 0x12);

// A key lying across the picture: a ring at the left, a shaft, two teeth.
// `scale` is the picture's height in units of 32 pixels.
void DrawKey(QPainter& painter, qreal scale, QPointF origin) {
    painter.save();
    // Translating before scaling keeps the origin in canvas pixels. In the logo, with scale 1.45
    // and origin (17, 1), the ring's centre (8, 16) lands at (28.6, 24.2).
    painter.translate(origin);
    painter.scale(scale, scale);
    QPainterPath key;
    key.addEllipse(QPointF(8, 16), 6.5, 6.5);
    key.addRect(QRectF(13, 14, 17, 4));
    key.addRect(QRectF(23, 18, 2.5, 5));
    key.addRect(QRectF(27.5, 18, 2.5, 4));
    QPainterPath hole;
    hole.addEllipse(QPointF(7, 16), 2.5, 2.5);
    // The hole is cut out of the path, not painted over it, so the background shows through the
    // ring.
    key = key.subtracted(hole);
    painter.setPen(QPen(kGoldShade, 1.0));
    painter.setBrush(kGold);
    painter.drawPath(key);
    // Brings back the caller's coordinates, pen and brush; MakeLogo still draws its text in plain
    // canvas pixels after this.
    painter.restore();
}

// Colour table for the logo: a ramp through the logo's colours, then grey.
QVector<QRgb> LogoPalette() {
    QVector<QRgb> table;
    const QColor stops[] = {Qt::white, kLightBlue, kDeepBlue, kGoldShade, kGold, Qt::white};
    // Five segments of 40 steps fill entries 0..199. The step never reaches t = 1, so each stop
    // between two segments appears once, as the first entry of the later one: kGold is entry 160.
    for (int segment = 0; segment < 5; ++segment) {
        for (int step = 0; step < 40; ++step) {
            const qreal t = step / 40.0;
            const QColor& a = stops[segment];
            const QColor& b = stops[segment + 1];
            table.push_back(qRgb(qRound(a.red() + (b.red() - a.red()) * t),
                                 qRound(a.green() + (b.green() - a.green()) * t),
                                 qRound(a.blue() + (b.blue() - a.blue()) * t)));
        }
    }
    while (table.size() < 256) {
        // Entries 200..255 run from black to white in 55 steps: 200 gives 0, 227 gives 125 and 255
        // gives 255.
        const int grey = (table.size() - 200) * 255 / 55;
        table.push_back(qRgb(grey, grey, grey));
    }
    return table;
}

}  // namespace

QImage MakeLogo() {
    QImage canvas(80, 64, QImage::Format_RGB32);
    {
        // The inner block ends the painter before the canvas is converted below.
        QPainter painter(&canvas);
        painter.setRenderHint(QPainter::Antialiasing);
        QLinearGradient tile(0, 0, 80, 64);
        tile.setColorAt(0, kLightBlue);
        tile.setColorAt(1, kDeepBlue);
        painter.fillRect(canvas.rect(), tile);
        DrawKey(painter, 1.45, QPointF(17, 1));
        QFont font(QStringLiteral("DejaVu Sans"));
        font.setPixelSize(11);
        font.setBold(true);
        painter.setFont(font);
        painter.setPen(Qt::white);
        // Rows 44 to 60 lie below the key, whose longer tooth ends near row 34 (1 + 23 x 1.45).
        painter.drawText(QRectF(0, 44, 80, 16), Qt::AlignCenter, QStringLiteral("KEYMINT"));
    }
    return canvas.convertToFormat(QImage::Format_Indexed8, LogoPalette(), Qt::ThresholdDither);
}

QImage MakeIcon() {
    QImage canvas(32, 32, QImage::Format_ARGB32);
    // A new QImage holds undefined pixels, and the rounded tile leaves the corners uncovered. The
    // logo needs no such fill because its gradient covers the whole canvas.
    canvas.fill(Qt::transparent);
    {
        QPainter painter(&canvas);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(kDeepBlue);
        painter.drawRoundedRect(QRectF(0.5, 0.5, 31, 31), 6, 6);
        DrawKey(painter, 1.0, QPointF(0, 0));
    }
    const QVector<QRgb> table = {
        qRgba(0, 0, 0, 0),      kDeepBlue.rgb(),
        kLightBlue.rgb(),       kGold.rgb(),
        kGoldShade.rgb(),       qRgb(255, 255, 255),
        qRgb(0, 0, 0),          qRgb(128, 128, 128),
        qRgb(0x24, 0x66, 0xAA), qRgb(0x7F, 0x6A, 0x48),
        qRgb(0xD5, 0x96, 0x23), qRgb(0x5A, 0x4E, 0x3F),
        qRgb(0x1B, 0x4F, 0x93), qRgb(0xE0, 0xE0, 0xE0),
        qRgb(0x40, 0x40, 0x40), qRgb(0xA8, 0xC8, 0xF0),
    };
    return canvas.convertToFormat(QImage::Format_Indexed8, table, Qt::ThresholdDither);
}

}  // namespace keymint
