// SPDX-License-Identifier: Apache-2.0
#pragma once

// The file a command writes its OUTPUT to, chosen by what OUTPUT is, so that
// what the name stands for keeps being what it was:
//   - "-", /dev/stdout, /dev/stderr, /dev/fd/N and /proc/self/fd/N: that open
//     descriptor, written directly and left open;
//   - an existing file that is not a regular file (a device, a FIFO, a
//     socket, a directory), reached through links or not: opened for writing
//     and written directly, as cp does, so a device stays a device and a
//     write error is the device's ("No space left on device" for /dev/full);
//   - a regular file, or no file yet: a temporary file next to it, written
//     through the descriptor that mkstemp returned and renamed onto OUTPUT
//     by Commit, so OUTPUT is never left half-written. It gets OUTPUT's mode
//     and, where the process may, its owner and group (set-user and
//     set-group bits only with the owner); a new OUTPUT is 0600. A symbolic
//     link is resolved once, to the end of its chain, and its target is what
//     is replaced (or created, when the link dangles): the link stays a link.
//     The temporary file is ".NAME.keymint-XXXXXX", or ".keymint-XXXXXX" when
//     that name is too long for the directory; it is removed when the object
//     dies without Commit, and by SIGINT, SIGTERM and SIGHUP.
//
// Failure contract: the constructor and Commit throw std::system_error with
// the OS error code and a message naming OUTPUT (a directory gives EISDIR, a
// socket ENXIO, a missing or closed directory its reason). A FIFO without a
// reader blocks the constructor until one comes, as any writer of a FIFO.

#include <string>

namespace keymint {

class OutputTarget {
public:
    explicit OutputTarget(std::string path);
    ~OutputTarget();
    OutputTarget(const OutputTarget&) = delete;
    OutputTarget& operator=(const OutputTarget&) = delete;

    // Where to write.
    int Descriptor() const { return FFd; }

    // False when OUTPUT is written directly: what was written before a
    // failure stays there and cannot be taken back.
    bool ReplacesOnCommit() const { return !FTemporaryPath.empty(); }

    // Ends the writing: a temporary file is flushed to the disk, closed and
    // renamed onto OUTPUT; a file opened directly is closed. Either close is
    // checked, since some file systems report a failed write only there.
    void Commit();

private:
    void OpenDirectly();
    void CreateTemporary(const std::string& target);
    void CopyOwnerAndMode(const std::string& target);
    void RemoveTemporary();
    void Release();
    [[noreturn]] void Fail(const std::string& what) const;

    std::string FPath;           // as the user gave it, for messages
    std::string FTarget;         // the name the temporary file is renamed onto
    std::string FTemporaryPath;  // empty when OUTPUT is written directly
    int FFd = -1;
    bool FOwned = false;  // FFd was opened here and is closed here
};

}  // namespace keymint
