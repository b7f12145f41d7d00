// SPDX-License-Identifier: Apache-2.0
// The Windows side of Rsa.h: the system's CNG (bcrypt), the public key
// imported from its numbers and the operation run without padding.
#include "payment/Rsa.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <stdexcept>
#include <vector>

#include "payment/CngProvider.h"

namespace keymint {
namespace {

// STATUS_NOT_IMPLEMENTED, which ntstatus.h defines only against windows.h's
// own definitions.
constexpr NTSTATUS kNotImplemented = static_cast<NTSTATUS>(0xC0000002UL);

class Key {
public:
    explicit Key(BCRYPT_KEY_HANDLE handle) : FHandle(handle) {}
    ~Key() { BCryptDestroyKey(FHandle); }
    Key(const Key&) = delete;
    Key& operator=(const Key&) = delete;

    BCRYPT_KEY_HANDLE Get() const { return FHandle; }

private:
    BCRYPT_KEY_HANDLE FHandle;
};

[[noreturn]] void Unavailable() {
    throw std::runtime_error("RSA: the system's CNG could not compute the public operation");
}

// Wine's CNG (8.0) has RSA only with padding: every operation says so.
[[noreturn]] void NoRawOperation() {
    throw std::runtime_error("RSA: the system's CNG has no public operation without padding");
}

// The number without its leading zero bytes.
std::string Significant(const std::string& number) {
    const std::size_t first = number.find_first_not_of('\0');
    return first == std::string::npos ? std::string() : number.substr(first);
}

// The number of bits of a number without leading zero bytes (not empty).
std::size_t BitLength(const std::string& number) {
    std::size_t bits = number.size() * 8;
    for (auto top = static_cast<unsigned char>(number[0]); (top & 0x80) == 0; top <<= 1) --bits;
    return bits;
}

UCHAR* Bytes(std::string& s) { return reinterpret_cast<UCHAR*>(s.data()); }

}  // namespace

bool RsaPublic(const std::string& modulus, const std::string& exponent, const std::string& input,
               std::string& output) {
    output.clear();
    const std::string n = Significant(modulus);
    const std::string e = Significant(exponent);
    std::string x = Significant(input);
    // Big-endian numbers of the same length compare as their bytes do.
    if (n.empty() || e.empty() || x.size() > n.size() ||
        (x.size() == n.size() && x.compare(n) >= 0))
        return false;
    if (n.size() > ULONG_MAX / 4 || e.size() > ULONG_MAX / 4) Unavailable();

    // BCRYPT_RSAPUBLIC_BLOB: the header, then the exponent and the modulus,
    // both big-endian.
    BCRYPT_RSAKEY_BLOB header{};
    header.Magic = BCRYPT_RSAPUBLIC_MAGIC;
    header.BitLength = static_cast<ULONG>(BitLength(n));
    header.cbPublicExp = static_cast<ULONG>(e.size());
    header.cbModulus = static_cast<ULONG>(n.size());
    std::vector<UCHAR> blob(sizeof header + e.size() + n.size());
    std::memcpy(blob.data(), &header, sizeof header);
    std::memcpy(blob.data() + sizeof header, e.data(), e.size());
    std::memcpy(blob.data() + sizeof header + e.size(), n.data(), n.size());

    static const CngProvider provider(BCRYPT_RSA_ALGORITHM);
    BCRYPT_KEY_HANDLE handle = nullptr;
    if (provider.Get() == nullptr ||
        !BCRYPT_SUCCESS(BCryptImportKeyPair(provider.Get(), nullptr, BCRYPT_RSAPUBLIC_BLOB, &handle,
                                            blob.data(), static_cast<ULONG>(blob.size()), 0)))
        Unavailable();
    const Key key(handle);

    // The input as long as the modulus; the result as long as the modulus
    // was given, leading zero bytes included.
    x.insert(0, n.size() - x.size(), '\0');
    std::string y(n.size(), '\0');
    ULONG written = 0;
    const NTSTATUS status =
        BCryptEncrypt(key.Get(), Bytes(x), static_cast<ULONG>(x.size()), nullptr, nullptr, 0,
                      Bytes(y), static_cast<ULONG>(y.size()), &written, BCRYPT_PAD_NONE);
    if (status == kNotImplemented) NoRawOperation();
    if (!BCRYPT_SUCCESS(status) || written > y.size()) Unavailable();
    output.assign(modulus.size() - written, '\0');
    output.append(y, 0, written);
    return true;
}

}  // namespace keymint
