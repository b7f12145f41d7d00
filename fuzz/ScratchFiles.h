// SPDX-License-Identifier: Apache-2.0
#pragma once

// Files for the targets that reach the file system: one directory of the
// process's own under /tmp, made at the first call and removed with
// everything in it when the process exits normally (after a crash it stays,
// small, for a look at what the run left).

#include <filesystem>
#include <string>

namespace keymint::fuzz {

// Throws std::system_error when the directory cannot be made.
const std::filesystem::path& ScratchDirectory();

// Removes everything inside directory, links as links (never their targets).
void EmptyDirectory(const std::filesystem::path& directory);

// Throws std::system_error on a failed open or write.
void WriteFile(const std::filesystem::path& path, const std::string& bytes);

// The whole file; throws std::system_error when it cannot be read.
std::string ReadFile(const std::filesystem::path& path);

}  // namespace keymint::fuzz
