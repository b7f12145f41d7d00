// SPDX-License-Identifier: Apache-2.0
#pragma once

// The interface that every block cipher of the payment layer offers (DES,
// Triple-DES, AES), on its own so that the ciphers can derive from it
// without seeing the choice of cipher by key type (payment/BlockCipher.h),
// which in turn makes them. A header alone: the default RunBlocks is
// defined in payment/BlockCipher.cpp.

#include <cstddef>
#include <cstdint>

namespace keymint {

class BlockCipher {
public:
    virtual ~BlockCipher() = default;
    virtual std::size_t BlockSize() const = 0;       // 8 (DES, Triple-DES) or 16 (AES)
    virtual void Encipher(std::uint8_t* block) = 0;  // one block in place
    virtual void Decipher(std::uint8_t* block) = 0;

    // A whole run of size bytes (whole blocks) in place, in ECB when iv is
    // null and otherwise in CBC from the BlockSize() bytes at iv, for a
    // cipher with a faster path of its own. False (the default) when it has
    // none: the caller then goes block by block.
    virtual bool RunBlocks(bool encipher, const std::uint8_t* iv, std::uint8_t* data,
                           std::size_t size);
};

}  // namespace keymint
