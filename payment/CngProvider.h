// SPDX-License-Identifier: Apache-2.0
// An algorithm provider of the system's CNG (bcrypt), for the Windows sides
// of Aes, Digest and Rsa: opened when made (in a chaining mode when one is
// given), closed when destroyed. Each side keeps its providers for the whole
// process. Windows only.
#ifndef KEYMINT_PAYMENT_CNGPROVIDER_H
#define KEYMINT_PAYMENT_CNGPROVIDER_H

#include <windows.h>
// bcrypt.h needs windows.h first.
#include <bcrypt.h>

namespace keymint {

class CngProvider {
public:
    explicit CngProvider(const wchar_t* algorithm, const wchar_t* chainingMode = nullptr);
    ~CngProvider();
    CngProvider(const CngProvider&) = delete;
    CngProvider& operator=(const CngProvider&) = delete;

    // Null when the system has no such algorithm (or not in that mode).
    BCRYPT_ALG_HANDLE Get() const { return FHandle; }

private:
    BCRYPT_ALG_HANDLE FHandle = nullptr;
};

}  // namespace keymint

#endif
