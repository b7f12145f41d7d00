#pragma once

#include <string>

namespace keymint {

// The key check value: the first three bytes of eight zero bytes encrypted
// under the key, with DES for an 8-byte key and two-key Triple-DES for a
// 16-byte key. Returns false, leaving checkValue empty, for any other length.
bool KeyCheckValue(std::string key, std::string& checkValue);

}  // namespace keymint
