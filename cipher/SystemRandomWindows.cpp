// SPDX-License-Identifier: Apache-2.0
#include "cipher/SystemRandom.h"

#include <windows.h>
// windows.h first: bcrypt.h needs its types.
#include <bcrypt.h>

#include <algorithm>
#include <climits>

namespace keymint {

// The system's preferred generator, in pieces of at most ULONG_MAX bytes.
bool SystemRandom(std::uint8_t* data, std::size_t size) {
    while (size > 0) {
        const ULONG piece = static_cast<ULONG>(std::min<std::size_t>(size, ULONG_MAX));
        if (!BCRYPT_SUCCESS(BCryptGenRandom(nullptr, data, piece, BCRYPT_USE_SYSTEM_PREFERRED_RNG)))
            return false;
        data += piece;
        size -= piece;
    }
    return true;
}

}  // namespace keymint
