// SPDX-License-Identifier: Apache-2.0
#include "payment/Rsa.h"

#include <openssl/bn.h>

#include <climits>
#include <memory>

#include "payment/Aes.h"

namespace keymint {
namespace {

// Turns the big-endian byte strings into libcrypto big numbers, checks their range, and runs one
// modular exponentiation. The result goes back as bytes at the width the modulus was given in. The
// smart pointers free the numbers and the context on every exit, including a throw from
// Unavailable.
struct BigNumberFree {
    void operator()(BIGNUM* n) const { BN_free(n); }
};
struct BigNumberContextFree {
    void operator()(BN_CTX* ctx) const { BN_CTX_free(ctx); }
};
using BigNumber = std::unique_ptr<BIGNUM, BigNumberFree>;

[[noreturn]] void Unavailable() {
    ThrowLibcryptoFailure("RSA: libcrypto could not compute the public operation");
}

BigNumber FromBytes(const std::string& bytes) {
    // BN_bin2bn takes its length as an int, so a longer string has to be refused before the cast.
    if (bytes.size() > static_cast<std::size_t>(INT_MAX)) Unavailable();
    BigNumber n(BN_bin2bn(reinterpret_cast<const unsigned char*>(bytes.data()),
                          static_cast<int>(bytes.size()), nullptr));
    if (n == nullptr) Unavailable();
    return n;
}

}  // namespace

bool RsaPublic(const std::string& modulus, const std::string& exponent, const std::string& input,
               std::string& output) {
    output.clear();
    const BigNumber n = FromBytes(modulus);
    const BigNumber e = FromBytes(exponent);
    const BigNumber x = FromBytes(input);
    if (BN_is_zero(n.get()) || BN_is_zero(e.get()) || BN_cmp(x.get(), n.get()) >= 0) return false;
    const std::unique_ptr<BN_CTX, BigNumberContextFree> ctx(BN_CTX_new());
    const BigNumber y(BN_new());
    if (ctx == nullptr || y == nullptr ||
        BN_mod_exp(y.get(), x.get(), e.get(), n.get(), ctx.get()) != 1)
        Unavailable();
    // BN_bn2binpad fills on the left: a 1-byte result under a 256-byte modulus gets 255 zero bytes
    // before it.
    output.assign(modulus.size(), '\0');
    if (BN_bn2binpad(y.get(), reinterpret_cast<unsigned char*>(output.data()),
                     static_cast<int>(output.size())) < 0)
        Unavailable();
    return true;
}

}  // namespace keymint
