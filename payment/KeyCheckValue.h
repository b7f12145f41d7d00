// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <cstddef>
#include <string>

namespace keymint {

// The key check value: the first three bytes of eight zero bytes encrypted
// under the key, with DES for an 8-byte key and two-key Triple-DES for a
// 16-byte key. Returns false, leaving checkValue empty, for any other length.
bool KeyCheckValue(std::string key, std::string& checkValue);

// The same with the first `length` bytes (1 to 8) of the encrypted block;
// returns false, leaving checkValue empty, for a length outside 1..8 too.
bool KeyCheckValue(std::string key, std::string& checkValue, std::size_t length);

}  // namespace keymint
