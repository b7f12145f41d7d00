// SPDX-License-Identifier: Apache-2.0
#include "codecs/MemoryWipe.h"

#include <string.h>  // explicit_bzero (glibc)

namespace keymint {

void WipeMemory(void* data, std::size_t size) {
    if (data != nullptr && size != 0) explicit_bzero(data, size);
}

}  // namespace keymint
