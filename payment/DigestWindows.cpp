// SPDX-License-Identifier: Apache-2.0
// The Windows side of Digest.h: the system's CNG (bcrypt).
#include "payment/Digest.h"

#include <windows.h>
// bcrypt.h needs windows.h first.
#include <bcrypt.h>

#include <climits>
#include <stdexcept>

namespace keymint {
namespace {

// The SHA-1 provider, opened once per process on first use and closed at
// exit; null when the system has none.
class Provider {
public:
    Provider() {
        if (!BCRYPT_SUCCESS(
                BCryptOpenAlgorithmProvider(&FHandle, BCRYPT_SHA1_ALGORITHM, nullptr, 0)))
            FHandle = nullptr;
    }
    ~Provider() {
        if (FHandle != nullptr) BCryptCloseAlgorithmProvider(FHandle, 0);
    }
    Provider(const Provider&) = delete;
    Provider& operator=(const Provider&) = delete;

    BCRYPT_ALG_HANDLE Get() const { return FHandle; }

private:
    BCRYPT_ALG_HANDLE FHandle = nullptr;
};

}  // namespace

std::string Sha1(const std::string& data) {
    static const Provider provider;
    std::string digest(kSha1Length, '\0');
    auto* input = reinterpret_cast<UCHAR*>(const_cast<char*>(data.data()));
    if (provider.Get() == nullptr || data.size() > ULONG_MAX ||
        !BCRYPT_SUCCESS(BCryptHash(provider.Get(), nullptr, 0, input,
                                   static_cast<ULONG>(data.size()),
                                   reinterpret_cast<UCHAR*>(digest.data()), kSha1Length)))
        throw std::runtime_error("SHA-1 is not available from the system's CNG");
    return digest;
}

}  // namespace keymint
