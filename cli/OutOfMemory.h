// SPDX-License-Identifier: Apache-2.0
#pragma once

// Running out of memory ends keymint-cli with "keymint-cli: out of memory"
// and status 1, never with an abort, however tight the limit.
//
// When memory runs out, even throwing std::bad_alloc can fail, for its
// exception object needs memory too, and the program would abort. So a small
// reserve is taken at start-up: the first allocation that fails releases it
// and throws std::bad_alloc, which then has room to be thrown and caught, the
// destructors wiping keys on the way; an allocation that fails with the
// reserve gone already writes the message itself and ends the process.

namespace keymint {

// Takes the reserve and installs the new-handler; call first in main.
void PrepareForOutOfMemory();

// The message, with its line end.
extern const char kOutOfMemoryMessage[];

}  // namespace keymint
