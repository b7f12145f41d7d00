// SPDX-License-Identifier: Apache-2.0
#include "codecs/MemoryWipe.h"

#include <windows.h>

namespace keymint {

// Zeroes the range through SecureZeroMemory; a null pointer or zero size does nothing.
void WipeMemory(void* data, std::size_t size) {
    if (data != nullptr && size != 0) SecureZeroMemory(data, size);
}

}  // namespace keymint
