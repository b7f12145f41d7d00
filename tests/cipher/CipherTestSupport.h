// SPDX-License-Identifier: Apache-2.0
#pragma once

// Shared pieces of the cipher tests: a TDES whose protected block operations
// and work areas are open to inspection, and byte-area runs. OpenSSL's single
// DES as the reference is in DesOracle.h.

#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string>

#include "cipher/Desunit2.h"
#include "codecs/UTHHexUtilities.h"
#include "tests/support/TempDirectory.h"

namespace keymint::testing {

class ProbeDES : public TDES {
public:
    ProbeDES() : TDES(nullptr) {}
    using TDES::DecipherBlock;
    using TDES::EncipherBlock;
    std::uint8_t* Block() { return FBlock; }
    std::uint8_t* Buffer() { return FBuffer; }
    const std::uint8_t* Feedback() const { return FFeedback; }

    std::string EncipherOne(const std::string& block) { return OneBlock(block, true); }
    std::string DecipherOne(const std::string& block) { return OneBlock(block, false); }

private:
    std::string OneBlock(const std::string& block, bool encipher) {
        std::memcpy(FBlock, block.data(), 8);
        if (encipher)
            EncipherBlock();
        else
            DecipherBlock();
        return std::string(reinterpret_cast<const char*>(FBlock), 8);
    }
};

inline const std::uint8_t* Bytes(const std::string& s) {
    return reinterpret_cast<const std::uint8_t*>(s.data());
}
inline std::uint8_t* Bytes(std::string& s) { return reinterpret_cast<std::uint8_t*>(s.data()); }

inline std::string ZeroFill(std::string data) {
    data.resize((data.size() + 7) / 8 * 8, '\0');
    return data;
}

// One byte-area run over data. The output area is one byte larger than the
// buffer and pre-set to 0xEE, so bytes written beyond InputLength show.
struct ByteRunResult {
    std::string output;  // InputLength bytes after the run
    std::string area;    // the whole output area
};

inline ByteRunResult ByteRun(TCrypto& cipher, const std::string& data, bool encrypt,
                             bool resume = false) {
    ByteRunResult result;
    result.area.assign(TCrypto::kBufferSize + 1, '\xEE');
    cipher.SetInputType(SourceByteArray);
    cipher.InputData = Bytes(data);
    cipher.OutputData = Bytes(result.area);
    cipher.SetInputLength(static_cast<std::uint16_t>(data.size()));
    if (encrypt)
        cipher.Encrypt(resume);
    else
        cipher.Decrypt(resume);
    result.output = result.area.substr(0, cipher.InputLength());
    return result;
}

inline std::string Hex(const std::string& text) { return HexToBytes(text); }

inline const char* ModeName(TCipherMode mode) {
    return mode == ECBMode ? "ECB" : mode == CBCMode ? "CBC" : "CFB";
}

}  // namespace keymint::testing
