// SPDX-License-Identifier: Apache-2.0
#include "cipher/SecureWipe.h"

#include "codecs/MemoryWipe.h"

namespace keymint {

void SecureWipe(void* data, std::size_t size) { WipeMemory(data, size); }

void SecureWipe(std::string& bytes) {
    // A string's buffer holds capacity() characters plus its terminator;
    // resize up to capacity so the whole of it is ours to write.
    bytes.resize(bytes.capacity());
    SecureWipe(bytes.data(), bytes.size());
    bytes.clear();
}

void SecureWipe(std::vector<std::string>& strings) {
    for (std::string& s : strings) SecureWipe(s);
}

void WipeOnExit::WipeString(void* target, std::size_t) {
    SecureWipe(*static_cast<std::string*>(target));
}

void WipeOnExit::WipeStrings(void* target, std::size_t) {
    SecureWipe(*static_cast<std::vector<std::string>*>(target));
}

void WipeOnExit::WipeArea(void* target, std::size_t size) { SecureWipe(target, size); }

}  // namespace keymint
