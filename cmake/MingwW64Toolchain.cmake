# SPDX-License-Identifier: Apache-2.0
#
# Cross-building keymint-cli.exe for 64-bit Windows on Debian with mingw-w64
# (g++-mingw-w64-x86-64-posix: its threads are the POSIX model, which
# std::thread and std::mutex need in GCC 12). Programs that the build or
# CTest runs go through Wine. ./keymint.sh windows passes this file:
#   cmake -S . -B build-windows -DCMAKE_TOOLCHAIN_FILE=cmake/MingwW64Toolchain.cmake
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(KEYMINT_MINGW_PREFIX x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${KEYMINT_MINGW_PREFIX}-gcc-posix)
set(CMAKE_CXX_COMPILER ${KEYMINT_MINGW_PREFIX}-g++-posix)
set(CMAKE_RC_COMPILER ${KEYMINT_MINGW_PREFIX}-windres)

# Libraries and headers from the cross tree only; the build's own programs
# from the host.
set(CMAKE_FIND_ROOT_PATH /usr/${KEYMINT_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

find_program(KEYMINT_WINE_PROGRAM NAMES wine wine64 REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR ${KEYMINT_WINE_PROGRAM})
