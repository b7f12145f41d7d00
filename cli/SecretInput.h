// SPDX-License-Identifier: Apache-2.0
#pragma once

// Keys, key components, PINs and messages from standard input: read with
// read(2) straight into a buffer of their own, never through a stream with a
// buffer of its own that nobody wipes, and that buffer wiped before it is
// given back. The caller wipes the text it receives (WipeOnExit).

#include <cstddef>
#include <string>

namespace keymint {

// Where the reading buffers come from and go back to. Tests put in a source
// that keeps them, to see afterwards that every one was wiped.
struct SecretBufferSource {
    char* (*take)(std::size_t size);
    void (*give)(char* data, std::size_t size);  // its bytes are wiped already
};

// Installs source and returns the one before; the first is new[] and delete[].
SecretBufferSource SetSecretBufferSource(SecretBufferSource source);

// Reads descriptor fd to its end into text (replacing what it held), but
// never more than limit + 1 bytes: false when fd holds more than limit bytes
// (text is then cut). A read error ends the text where it happened.
bool ReadSecret(int fd, std::size_t limit, std::string& text);

}  // namespace keymint
