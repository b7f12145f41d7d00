// SPDX-License-Identifier: Apache-2.0
#pragma once

// A fresh directory under the system's temporary directory, removed with
// everything in it when the object dies.

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <stdexcept>
#include <string>

namespace keymint::testing {

class TempDirectory {
public:
    // As mkdtemp does, on every system: a new name, readable by its owner only.
    TempDirectory() {
        std::random_device random;
        const std::filesystem::path base = std::filesystem::temp_directory_path();
        for (int attempt = 0; attempt < 100; ++attempt) {
            const std::filesystem::path path = base / ("keymint-test-" + std::to_string(random()));
            if (!std::filesystem::create_directory(path)) continue;
            std::filesystem::permissions(path, std::filesystem::perms::owner_all);
            FPath = path;
            return;
        }
        throw std::runtime_error("cannot create a temporary directory");
    }
    ~TempDirectory() {
        std::error_code ignored;
        std::filesystem::remove_all(FPath, ignored);
    }
    TempDirectory(const TempDirectory&) = delete;
    TempDirectory& operator=(const TempDirectory&) = delete;

    std::filesystem::path operator/(const std::string& name) const { return FPath / name; }
    const std::filesystem::path& Path() const { return FPath; }

private:
    std::filesystem::path FPath;
};

inline void WriteFile(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!file) throw std::runtime_error("cannot write " + path.string());
}

inline std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) throw std::runtime_error("cannot read " + path.string());
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// Names in the directory, to see that no temporary file was left behind.
inline std::size_t EntryCount(const std::filesystem::path& directory) {
    return static_cast<std::size_t>(std::distance(std::filesystem::directory_iterator(directory),
                                                  std::filesystem::directory_iterator()));
}

}  // namespace keymint::testing
