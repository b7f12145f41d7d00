// SPDX-License-Identifier: Apache-2.0
#include "cli/OutOfMemory.h"

#include <cstdlib>
#include <new>

#include "cipher/PosixIo.h"

namespace keymint {

const char kOutOfMemoryMessage[] = "keymint-cli: out of memory\n";

namespace {

// Enough for an exception object, the unwinding and the one line of the
// message, many times over.
constexpr std::size_t kReserveBytes = 256 * 1024;

void* gReserve = nullptr;
bool gMainRuns = false;  // before main nothing could catch std::bad_alloc

void OnOutOfMemory() {
    if (gMainRuns && gReserve != nullptr) {
        std::free(gReserve);
        gReserve = nullptr;
        throw std::bad_alloc();
    }
    // Nothing left to give: no stream and no allocation from here on.
    if (WriteSome(kStandardError, kOutOfMemoryMessage, sizeof kOutOfMemoryMessage - 1) < 0) {
    }
    std::_Exit(1);
}

}  // namespace

void PrepareForOutOfMemory() {
    if (gReserve == nullptr) gReserve = std::malloc(kReserveBytes);
    std::set_new_handler(OnOutOfMemory);
    gMainRuns = true;
}

namespace {

// The handler stands before the program's other static objects are made:
// some allocate (the command tables), and an allocation that fails then
// could not even be thrown.
struct EarlyHandler {
    EarlyHandler() {
        gReserve = std::malloc(kReserveBytes);
        std::set_new_handler(OnOutOfMemory);
    }
};
__attribute__((init_priority(101))) const EarlyHandler gEarlyHandler;

}  // namespace

}  // namespace keymint
