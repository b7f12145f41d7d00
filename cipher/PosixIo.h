// SPDX-License-Identifier: Apache-2.0
#pragma once

// The system calls of file input and output, each retried when a signal
// interrupts it (EINTR) and, for reading and writing, continued after a
// partial transfer. They report as the system calls do: -1 or false with
// errno set; nothing throws.

#include <fcntl.h>
#include <sys/types.h>

#include <cstddef>

namespace keymint {

// open(2): the descriptor, or -1 with errno. mode matters only with O_CREAT.
int OpenFile(const char* path, int flags, mode_t mode = 0666);

// close(2) once (a retried close could close a descriptor another thread has
// just been given): 0, or -1 with errno.
int CloseFile(int fd);

// One read(2): the bytes read, 0 at the end of the file, or -1 with errno.
// Fewer bytes than asked for is no sign of the end (a pipe, a terminal).
ssize_t ReadSome(int fd, void* data, std::size_t size);

// Reads until size bytes are in or the file ends; got says how many came,
// so got < size means the end of the file. false with errno on a read error,
// got then holding what came before it.
bool ReadFull(int fd, void* data, std::size_t size, std::size_t& got);

// Writes all size bytes, continuing after a partial write. false with errno
// when the system takes no more (EIO for a write that stores nothing).
bool WriteAll(int fd, const void* data, std::size_t size);

}  // namespace keymint
