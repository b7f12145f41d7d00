#pragma once

// DES exactly as FIPS 46-3 defines it: 64-bit block, 64-bit key of which the
// 56 non-parity bits take part. Bit 1 is the most significant bit of the
// first byte. Chaining, sources and buffers come from TCrypto.

#include <cstdint>

#include "cipher/Cryptcon.h"

namespace keymint {

class TDES : public TCrypto {
public:
    explicit TDES(TComponent* owner);
    ~TDES() override;

    // Builds the 16 round keys from the first 8 bytes of the key; throws
    // std::invalid_argument for a key shorter than 8 bytes.
    void SetupKey() override;

protected:
    void EncipherBlock() override;
    void DecipherBlock() override;

private:
    // Private implementation details (bit arrays, round function, etc.)
    // are declared by the cipher's implementer.
};

}  // namespace keymint
