// SPDX-License-Identifier: Apache-2.0
#pragma once

// Setting and removing an environment variable for a test, on POSIX systems
// and on Windows (whose C library has _putenv_s in place of setenv).

#include <stdlib.h>

#include <string>

namespace keymint::testing {

// True when the variable now holds value.
inline bool SetEnvironment(const std::string& name, const std::string& value) {
#ifdef _WIN32
    return ::_putenv_s(name.c_str(), value.c_str()) == 0;
#else
    return ::setenv(name.c_str(), value.c_str(), 1) == 0;
#endif
}

inline void UnsetEnvironment(const std::string& name) {
#ifdef _WIN32
    ::_putenv_s(name.c_str(), "");
#else
    ::unsetenv(name.c_str());
#endif
}

}  // namespace keymint::testing
