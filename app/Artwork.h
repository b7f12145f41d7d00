// SPDX-License-Identifier: Apache-2.0
#pragma once

// The window's pictures, drawn in code so that the sources hold no binary
// artwork: the logo of the top band and the application icon.

#include <QImage>

namespace keymint {

// 80 x 64 pixels with a palette of 256 colours: a key on a blue tile.
QImage MakeLogo();

// 32 x 32 pixels with a palette of 16 colours (one of them transparent).
QImage MakeIcon();

}  // namespace keymint
