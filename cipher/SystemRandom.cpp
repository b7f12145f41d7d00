// SPDX-License-Identifier: Apache-2.0
#include "cipher/SystemRandom.h"

#include "cipher/SecureWipe.h"

namespace keymint {

// Wipes the old contents before assign can release their buffer, and wipes a partial fill when the
// source fails.
bool RandomBytes(std::size_t size, std::string& bytes, const TRandomSource& random) {
    SecureWipe(bytes);
    bytes.assign(size, '\0');
    if (size == 0 || random(reinterpret_cast<std::uint8_t*>(bytes.data()), size)) return true;
    SecureWipe(bytes);
    return false;
}

}  // namespace keymint
