// SPDX-License-Identifier: Apache-2.0
#include "cipher/SecureWipe.h"

#include <string.h>  // explicit_bzero (glibc)

namespace keymint {

void SecureWipe(void* data, std::size_t size) {
    if (data != nullptr && size != 0) explicit_bzero(data, size);
}

void SecureWipe(std::string& bytes) {
    // A string's buffer holds capacity() characters plus its terminator;
    // resize up to capacity so the whole of it is ours to write.
    bytes.resize(bytes.capacity());
    SecureWipe(bytes.data(), bytes.size());
    bytes.clear();
}

}  // namespace keymint
