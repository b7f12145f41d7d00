#pragma once

// A file that becomes OUTPUT only when the work that writes it succeeds: it
// is created next to OUTPUT under a unique hidden name, and either renamed
// onto OUTPUT by Commit or removed when the object dies. So a failed run
// leaves neither a half-written OUTPUT nor a stray file behind, and an
// existing OUTPUT stays as it was.

#include <string>

namespace keymint {

class TempOutputFile {
  public:
    // Creates the empty file with the permissions a new file would get.
    // Throws std::system_error (with the errno) when it cannot.
    explicit TempOutputFile(std::string finalPath);
    ~TempOutputFile();

    TempOutputFile(const TempOutputFile&) = delete;
    TempOutputFile& operator=(const TempOutputFile&) = delete;

    const std::string& Path() const { return FPath; }

    // Renames the file onto the final path. Throws std::system_error.
    void Commit();

  private:
    std::string FFinalPath;
    std::string FPath;
    bool FCommitted = false;
};

}  // namespace keymint
