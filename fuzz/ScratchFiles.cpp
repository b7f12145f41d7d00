// SPDX-License-Identifier: Apache-2.0
#include "fuzz/ScratchFiles.h"

#include <stdlib.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <system_error>

namespace keymint::fuzz {

namespace {

// mkdtemp replaces the six X's in place, so pattern must be writable and afterwards holds the name
// of the directory it made.
std::filesystem::path MakeScratchDirectory() {
    std::string pattern = "/tmp/keymint-fuzz-XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr)
        throw std::system_error(errno, std::generic_category(),
                                "cannot make a scratch directory under /tmp");
    return pattern;
}

// Runs as an exit handler, where an escaping exception would call std::terminate; the error_code
// overload lets a failed removal pass silently instead.
void RemoveScratchDirectory() {
    std::error_code ignored;
    std::filesystem::remove_all(ScratchDirectory(), ignored);
}

}  // namespace

const std::filesystem::path& ScratchDirectory() {
    // Initialised once, even with several threads calling; if making the directory throws, the
    // next call tries again.
    static const std::filesystem::path directory = MakeScratchDirectory();
    // Registered once the path is complete, so that it runs before the
    // path's own destructor.
    [[maybe_unused]] static const int registered = std::atexit(RemoveScratchDirectory);
    return directory;
}

// The directory itself stays, ready for the next input; a failed removal throws.
void EmptyDirectory(const std::filesystem::path& directory) {
    for (const auto& entry : std::filesystem::directory_iterator(directory))
        std::filesystem::remove_all(entry.path());
}

void WriteFile(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Closing flushes the buffer, so a write error that shows only then is still seen by the check
    // below.
    file.close();
    if (!file)
        throw std::system_error(std::make_error_code(std::errc::io_error),
                                "cannot write " + path.string());
}

std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file)
        throw std::system_error(std::make_error_code(std::errc::io_error),
                                "cannot read " + path.string());
    // Stream buffer iterators take the bytes unformatted, whitespace included; an empty file gives
    // an empty string.
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

}  // namespace keymint::fuzz
