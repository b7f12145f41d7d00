// SPDX-License-Identifier: Apache-2.0
#pragma once

// OpenSSL's single DES as the reference of the cipher tests.

#include <stdexcept>
#include <string>

#include "cipher/Cryptcon.h"
#include "tests/support/OpenSslOracle.h"

namespace keymint::testing {

// OpenSSL's DES over whole data: ECB and CBC need whole blocks, CFB is
// CFB-64 and takes any length.
inline std::string OpenSslDes(TCipherMode mode, const std::string& key, const std::string& iv,
                              const std::string& data, bool encrypt) {
    if (key.size() < 8 || (mode != ECBMode && iv.size() < 8) ||
        (mode != CFBMode && data.size() % 8 != 0))
        throw std::invalid_argument("reference: bad sizes");
    const char* name = mode == ECBMode ? "DES-ECB" : mode == CBCMode ? "DES-CBC" : "DES-CFB";
    return OpenSslRun(name, encrypt, key.substr(0, 8), mode == ECBMode ? "" : iv.substr(0, 8),
                      data);
}

}  // namespace keymint::testing
