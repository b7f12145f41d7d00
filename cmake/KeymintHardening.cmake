# SPDX-License-Identifier: Apache-2.0
#
# The usual hardening of a Debian program, for every target defined after this
# file is included: position-independent executables, a stack protector,
# fortified libc calls and a read-only relocation table bound at start-up.
#
# Flags given from outside win. Debian's packaging passes its own in the
# environment (CXXFLAGS with -fstack-protector-strong, CPPFLAGS with
# -D_FORTIFY_SOURCE=2, LDFLAGS with -Wl,-z,relro), and CMake puts them first
# on the command line. Where they already choose a stack protector or a
# fortify level, nothing is added that would override or redefine it; the
# linker flags only add, so a repeat is harmless.

option(KEYMINT_HARDEN "Build with stack protector, _FORTIFY_SOURCE, PIE and full RELRO" ON)
if(NOT KEYMINT_HARDEN)
  return()
endif()

# Windows executables have no PIE or RELRO of their own: mingw-w64's linker
# marks them for address-space randomisation and no-execute data by default.
# The stack protector and fortified calls stay (libssp, linked statically).
if(WIN32)
  add_compile_options(-fstack-protector-strong)
  add_link_options(-fstack-protector-strong)
  add_compile_definitions($<$<CONFIG:Release,RelWithDebInfo,MinSizeRel>:_FORTIFY_SOURCE=2>)
  return()
endif()

include(CheckPIESupported)
check_pie_supported(OUTPUT_VARIABLE keymint_pie_output LANGUAGES CXX)
if(CMAKE_CXX_LINK_PIE_SUPPORTED)
  set(CMAKE_POSITION_INDEPENDENT_CODE ON)
else()
  message(WARNING "PIE is not supported by this toolchain: ${keymint_pie_output}")
endif()

# What CMake will put first: the flags from the environment or the command
# line, and those of the build type.
string(TOUPPER "${CMAKE_BUILD_TYPE}" keymint_build_type)
set(keymint_given_flags "${CMAKE_CXX_FLAGS} ${CMAKE_CXX_FLAGS_${keymint_build_type}}")

if(NOT keymint_given_flags MATCHES "-f(no-)?stack-protector")
  add_compile_options(-fstack-protector-strong)
endif()

# _FORTIFY_SOURCE needs optimisation (glibc warns about it at -O0, which the
# warning flags would report in every file), and the sanitizers replace the
# very libc calls it checks, so the sanitizer and fuzz builds go without it.
if(NOT keymint_given_flags MATCHES "_FORTIFY_SOURCE"
   AND NOT KEYMINT_SANITIZE AND NOT KEYMINT_BUILD_FUZZ)
  add_compile_definitions($<$<CONFIG:Release,RelWithDebInfo,MinSizeRel>:_FORTIFY_SOURCE=2>)
endif()

add_link_options(LINKER:-z,relro LINKER:-z,now)
