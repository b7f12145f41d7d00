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
//   - a regular file, or no file yet: written to a temporary file in its
//     directory and put in OUTPUT's place by Commit, so OUTPUT is never left
//     half-written. A file that the process could not have opened for
//     writing is refused first, with the system's reason, as cp refuses it.
//     The temporary file gets OUTPUT's mode, owner and group; when the owner
//     or group cannot be kept, OUTPUT is refused before anything is written.
//     A new OUTPUT is 0600. The temporary file has no name while it is
//     written (O_TMPFILE), so that no signal, SIGKILL included, can leave it
//     behind. Commit links it in: as OUTPUT itself when there is no OUTPUT,
//     else as ".NAME.keymint-XXXXXX" (".keymint-XXXXXX" when that name is
//     too long), renamed onto OUTPUT at once, with every signal that can be
//     caught held back between the two; a SIGKILL in the two system calls
//     between the link and the rename leaves that complete file. Where the
//     file system takes no unnamed files, the file has that name from the
//     start; it is removed when the object dies without Commit, and by every
//     signal that can be caught and ends the process (SignalCleanup.h), but
//     not by SIGKILL.
//
// OUTPUT's path is walked one part at a time from a directory descriptor,
// and every symbolic link on the way, a folder's as much as the last part's,
// is followed as the kernel follows one with its protected_symlinks rule
// on: a link in a world-writable sticky directory (/tmp) only when the
// link's owner is the directory's owner or the effective user; otherwise
// OUTPUT is refused, naming the link as the walk reached it and the rule.
// The file at the end is what is written or replaced (or created, when the
// link dangles): the link stays a link. Everything after the walk is done
// from the folder's descriptor, so a link planted in the path meanwhile
// leads nowhere else.
//
// Failure contract: the constructor and Commit throw std::system_error with
// the OS error code and a message naming OUTPUT (a directory gives EISDIR, a
// socket ENXIO, a missing or closed directory its reason, a file the user
// could not write EACCES or EROFS, an owner or group that cannot be kept
// EPERM, a link the rule refuses EACCES). A FIFO without a reader blocks the
// constructor until one comes, as any writer of a FIFO.

#include <cstdint>
#include <string>

namespace keymint {

// How OUTPUT is written on this system, for the usage of the commands that
// write files: a paragraph of lines of at most 76 characters.
const char* OutputWritingHelp();

class OutputTarget {
public:
    enum class Temporary : std::uint8_t {
        Unnamed,  // O_TMPFILE where the file system allows it, else Named
        Named,    // a named file from the start, as on a file system without O_TMPFILE
    };

    explicit OutputTarget(std::string path, Temporary temporary = Temporary::Unnamed);
    ~OutputTarget();
    OutputTarget(const OutputTarget&) = delete;
    OutputTarget& operator=(const OutputTarget&) = delete;

    // Where to write.
    int Descriptor() const { return FFd; }

    // False when OUTPUT is written directly: what was written before a
    // failure stays there and cannot be taken back.
    bool ReplacesOnCommit() const { return FReplaces; }

    // True while a temporary file with a name exists in OUTPUT's directory.
    bool HasNamedTemporary() const { return !FTemporaryName.empty(); }

    // Ends the writing: a temporary file is flushed to the disk, given its
    // place and closed; a file opened directly is closed. Either close is
    // checked, since some file systems report a failed write only there.
    void Commit();

private:
    void OpenDirectly();
    bool CreateUnnamed();
    void CreateNamed();
    void CopyOwnerAndMode();
    void CommitUnnamed();
    void RemoveTemporary();
    void Release();
    [[noreturn]] void Fail(const std::string& what) const;

    std::string FPath;           // as the user gave it, for messages
    int FDirectory = -1;         // the folder OUTPUT's path led to, its links checked
    std::string FName;           // the name in it that the temporary file takes
    std::string FTemporaryName;  // the temporary file's name there, while it has one
    int FFd = -1;
    bool FOwned = false;     // FFd was opened here and is closed here
    bool FReplaces = false;  // FFd is a temporary file that Commit puts in place
};

}  // namespace keymint
