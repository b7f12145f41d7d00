// SPDX-License-Identifier: Apache-2.0
#include "payment/CngProvider.h"

#include <cwchar>

namespace keymint {

// Opens a CNG algorithm provider and sets its chaining mode when one is given; if either call
// fails the handle ends up null, which callers see through Get().
CngProvider::CngProvider(const wchar_t* algorithm, const wchar_t* chainingMode) {
    if (!BCRYPT_SUCCESS(BCryptOpenAlgorithmProvider(&FHandle, algorithm, nullptr, 0))) {
        FHandle = nullptr;
        return;
    }
    if (chainingMode == nullptr) return;
    auto* mode = reinterpret_cast<UCHAR*>(const_cast<wchar_t*>(chainingMode));
    // CNG takes the size in bytes, terminating null included.
    const ULONG size = static_cast<ULONG>((std::wcslen(chainingMode) + 1) * sizeof(wchar_t));
    if (!BCRYPT_SUCCESS(BCryptSetProperty(FHandle, BCRYPT_CHAINING_MODE, mode, size, 0))) {
        // Nulled after closing, so the destructor does not close it again.
        BCryptCloseAlgorithmProvider(FHandle, 0);
        FHandle = nullptr;
    }
}

CngProvider::~CngProvider() {
    if (FHandle != nullptr) BCryptCloseAlgorithmProvider(FHandle, 0);
}

}  // namespace keymint
