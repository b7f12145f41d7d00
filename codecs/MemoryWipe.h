// SPDX-License-Identifier: Apache-2.0
#pragma once

// The system's overwrite of memory that held key material or data derived
// from it: a plain memset before the memory dies is a dead store the
// compiler may drop, this never is. The lowest layer's, so that the hex and
// Base64 readers can wipe too; cipher/SecureWipe.h builds on it.
// explicit_bzero on POSIX systems, SecureZeroMemory on Windows.

#include <cstddef>

namespace keymint {

// Overwrites size bytes at data with zeros; nothing for a null data.
void WipeMemory(void* data, std::size_t size);

}  // namespace keymint
