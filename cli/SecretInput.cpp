// SPDX-License-Identifier: Apache-2.0
#include "cli/SecretInput.h"

#include "cipher/PosixIo.h"
#include "cipher/SecureWipe.h"

namespace keymint {

namespace {

// Reads a descriptor through a temporary buffer that is wiped before it goes back to its source.
// ReadSecret holds a SecretBuffer, whose memory comes from gSource; SetSecretBufferSource swaps
// that source.
char* TakeFromHeap(std::size_t size) { return new char[size]; }
void GiveToHeap(char* data, std::size_t) { delete[] data; }

SecretBufferSource gSource{TakeFromHeap, GiveToHeap};

// A buffer of the source, wiped and given back on every way out.
class SecretBuffer {
public:
    explicit SecretBuffer(std::size_t size) : FData(gSource.take(size)), FSize(size) {}
    ~SecretBuffer() {
        SecureWipe(FData, FSize);
        gSource.give(FData, FSize);
    }
    // A copy would wipe and give back the same memory twice.
    SecretBuffer(const SecretBuffer&) = delete;
    SecretBuffer& operator=(const SecretBuffer&) = delete;

    char* Data() const { return FData; }
    std::size_t Size() const { return FSize; }

private:
    char* FData;
    std::size_t FSize;
};

}  // namespace

SecretBufferSource SetSecretBufferSource(SecretBufferSource source) {
    const SecretBufferSource previous = gSource;
    gSource = source;
    return previous;
}

bool ReadSecret(int fd, std::size_t limit, std::string& text) {
    // The extra byte reveals input that is too long: with limit 256, 256 bytes pass and 257 fail.
    const SecretBuffer buffer(limit + 1);
    std::size_t got = 0;
    ReadFull(fd, buffer.Data(), buffer.Size(), got);
    // Wiped first, since assign may free the old storage.
    SecureWipe(text);
    text.assign(buffer.Data(), got);
    return got <= limit;
}

}  // namespace keymint
