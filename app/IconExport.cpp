// SPDX-License-Identifier: Apache-2.0
//
// keymint_icon_export: writes the window's icon as PNG files for the
// desktop's icon theme, from the same drawing the window uses (MakeIcon).
// The build runs it; it needs no display.
//
//   keymint_icon_export SIZE FILE [SIZE FILE ...]
//
// The icon is 32 x 32 pixels in 16 colours. Whole multiples of 32 keep its
// pixels square and sharp (each becomes a block); the other sizes are
// resampled smoothly. Exit status 0, or 1 with one line naming the bad
// argument or the file that could not be written.

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QString>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/Artwork.h"

namespace {

constexpr int kLargestSize = 1024;

int Fail(const std::string& message) {
    std::fprintf(stderr, "keymint_icon_export: %s\n", message.c_str());
    return EXIT_FAILURE;
}

QImage IconAt(const QImage& icon, int size) {
    const QImage colours = icon.convertToFormat(QImage::Format_ARGB32);
    const Qt::TransformationMode mode =
        size % icon.width() == 0 ? Qt::FastTransformation : Qt::SmoothTransformation;
    return colours.scaled(size, size, Qt::IgnoreAspectRatio, mode);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3 || argc % 2 != 1)
        return Fail("usage: keymint_icon_export SIZE FILE [SIZE FILE ...]");
    const QImage icon = keymint::MakeIcon();
    for (int i = 1; i < argc; i += 2) {
        bool isNumber = false;
        const int size = QString::fromLocal8Bit(argv[i]).toInt(&isNumber);
        if (!isNumber || size < 1 || size > kLargestSize)
            return Fail(std::string("size '") + argv[i] + "' is not a number of pixels from 1 to " +
                        std::to_string(kLargestSize));
        const QString file = QString::fromLocal8Bit(argv[i + 1]);
        if (!QDir().mkpath(QFileInfo(file).absolutePath()) || !IconAt(icon, size).save(file, "PNG"))
            return Fail(std::string("cannot write ") + argv[i + 1]);
    }
    return EXIT_SUCCESS;
}
