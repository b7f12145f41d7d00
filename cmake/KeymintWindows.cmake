# SPDX-License-Identifier: Apache-2.0
#
# Building for Windows with mingw-w64 (GCC), natively on Windows (MSYS2,
# docs/windows.md) or cross-compiled on Debian.
#
# Cross-compiled (cmake/MingwW64Toolchain.cmake, ./keymint.sh windows):
# keymint-cli and the tests of the core and the command line, run under
# Wine. No window (there is no Qt for mingw-w64 in Debian), no fuzz targets,
# no benchmarks, no Debian package: the options are forced off. What the
# build finds on Linux as installed packages comes from the host's copies,
# built or read for the cross compiler:
#   - GoogleTest (GTest::gtest, GTest::gtest_main) from the sources
#     Debian's libgtest-dev ships in /usr/src/googletest, compiled with
#     mingw-w64;
#   - nlohmann/json, headers only, from the host's /usr/include/nlohmann
#     alone (adding the host's whole /usr/include would put glibc's headers
#     before mingw-w64's).
# Every program is linked statically: the .exe needs no DLL beside it other
# than the system's. The zip target packs it with README-windows.txt and
# LICENSE.

if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  message(FATAL_ERROR "On Windows, Keymint builds with mingw-w64's GCC (docs/windows.md)")
endif()
set(KEYMINT_BUILD_BENCH OFF CACHE BOOL "" FORCE)
set(KEYMINT_BUILD_FUZZ OFF CACHE BOOL "" FORCE)
set(KEYMINT_SANITIZE OFF CACHE BOOL "" FORCE)

# The APIs of Windows 10 (BCryptHash among them); UTF-16 names throughout.
add_compile_definitions(_WIN32_WINNT=0x0A00 WINVER=0x0A00 UNICODE _UNICODE WIN32_LEAN_AND_MEAN NOMINMAX)
add_link_options(-static)
# Stripped of debug information and symbols as shipped (Release); other
# build types keep theirs.
add_link_options($<$<CONFIG:Release,MinSizeRel>:-s>)
# GCC 12's libstdc++ string concatenation, inlined at -O2 into the mingw-w64
# build, draws false reports of overlapping or overflowing copies
# (-Wrestrict, -Wstringop-overflow) in code that concatenates strings;
# they are off there.
add_compile_options(-Wno-restrict -Wno-stringop-overflow)

# cmake --build build-windows --target windows-zip: keymint-cli.exe,
# README-windows.txt (packaging/, with CR LF line ends) and LICENSE.
# (Called at the end of the top CMakeLists.txt, once KEYMINT_VERSION is set.)
function(keymint_windows_zip)
  set(KEYMINT_WINDOWS_ZIP keymint-cli-${KEYMINT_VERSION}-win64.zip)
  set(stage ${PROJECT_BINARY_DIR}/zip)
  set(readme ${PROJECT_SOURCE_DIR}/packaging/README-windows.txt)
  add_custom_target(windows-zip
    COMMAND ${CMAKE_COMMAND} -E rm -rf ${stage} ${PROJECT_BINARY_DIR}/${KEYMINT_WINDOWS_ZIP}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${stage}
    COMMAND ${CMAKE_COMMAND} -E copy $<TARGET_FILE:keymint-cli> ${PROJECT_SOURCE_DIR}/LICENSE ${stage}
    COMMAND ${CMAKE_COMMAND} -DINPUT=${readme} -DOUTPUT=${stage}/README-windows.txt
            -P ${PROJECT_SOURCE_DIR}/cmake/KeymintCrLf.cmake
    COMMAND ${CMAKE_COMMAND} -E chdir ${stage} ${CMAKE_COMMAND} -E tar cf
            ${PROJECT_BINARY_DIR}/${KEYMINT_WINDOWS_ZIP} --format=zip
            keymint-cli.exe README-windows.txt LICENSE
    DEPENDS keymint-cli ${readme}
    COMMENT "Packing ${KEYMINT_WINDOWS_ZIP}"
    VERBATIM)
endfunction()

if(NOT CMAKE_CROSSCOMPILING)
  return()
endif()
set(KEYMINT_BUILD_APP OFF CACHE BOOL "" FORCE)

set(KEYMINT_NLOHMANN_DIR /usr/include/nlohmann)
if(NOT EXISTS ${KEYMINT_NLOHMANN_DIR}/json.hpp)
  message(FATAL_ERROR "nlohmann/json.hpp not found: apt-get install nlohmann-json3-dev")
endif()
set(keymint_json_include ${PROJECT_BINARY_DIR}/host-include)
file(MAKE_DIRECTORY ${keymint_json_include})
file(CREATE_LINK ${KEYMINT_NLOHMANN_DIR} ${keymint_json_include}/nlohmann SYMBOLIC)
add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
target_include_directories(nlohmann_json::nlohmann_json SYSTEM INTERFACE ${keymint_json_include})

if(KEYMINT_BUILD_TESTS)
  set(KEYMINT_GTEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest's sources (libgtest-dev)")
  if(NOT EXISTS ${KEYMINT_GTEST_SOURCE}/CMakeLists.txt)
    message(FATAL_ERROR "GoogleTest's sources not found in ${KEYMINT_GTEST_SOURCE}: apt-get install libgtest-dev")
  endif()
  set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  add_subdirectory(${KEYMINT_GTEST_SOURCE} ${PROJECT_BINARY_DIR}/googletest EXCLUDE_FROM_ALL SYSTEM)
endif()

