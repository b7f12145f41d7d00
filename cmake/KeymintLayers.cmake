# SPDX-License-Identifier: Apache-2.0
#
# The layers: codecs <- cipher <- payment <- ep2 <- app, cli, and inside
# payment its modules dukpt, keyblock and emv (docs/modules.md). A layer
# includes and calls itself and the layers below it, never one above; a
# module the layer it sits in and the modules its folder names; the build
# holds them to that.
#
# Includes: keymint_layer(TARGET) gives the target of the folder it is called
# from an include folder of its own in the build tree, which holds a link to
# each of the folder's headers under the folder's path:
#   <build>/include/payment/payment/Mac.h -> <source>/payment/Mac.h
#   <build>/include/payment_emv/payment/emv/Tlv.h -> <source>/payment/emv/Tlv.h
# That folder is PUBLIC, so "payment/Mac.h" is found by payment's own sources
# and by every target that links payment, and by nothing below it: there an
# upward include fails with "No such file or directory"; and since a layer's
# folder holds no link to its modules' headers, "payment/emv/Tlv.h" is found
# only where keymint_emv is linked. Tests, fuzz targets and benchmarks add
# the repository root privately instead. Every include of a layer's or a
# module's sources is also read by a step of the build before they compile
# (keymint_check_includes below): one that climbs out with ".." or goes
# through a macro stops the build.
#
# Calls: keymint_layer() also adds keymint_layer_check_FOLDER to the normal
# build, an empty program linked with every object of the library (whole
# archive) and what it requires, nothing else. An upward call, or one into
# a module not named, leaves an undefined reference there, whether or not a
# program of today happens to pull in the object that makes it.
#
# Batches: with KEYMINT_UNITY_LAYERS (the test command's two trees), a
# layer's sources are compiled in batches of 16, each batch one compiler run
# that reads the standard and the project's headers once instead of once a
# source; the test binaries and fuzz targets stay one source a run. A name
# defined at file scope of a source (in its anonymous namespace too) must
# then differ from those of the layer's other sources: two kBlock constants
# or two enums with a NameColumn in one layer break its batch.

# keymint_layer(TARGET [MODULE] [REQUIRES LIBRARY...]): a layer's library, or
# with MODULE one of a layer's modules (a subfolder such as payment/emv),
# whose REQUIRES are the layer and the other modules it may use; it links
# them PUBLIC and nothing else. A module's include folder holds its own
# headers alone:
#   <build>/include/payment_emv/payment/emv/Tlv.h -> <source>/payment/emv/Tlv.h
# and a layer's holds the headers of its folder but none of its modules':
# a module that names another one it may not use fails to compile, and a
# layer below every module cannot see them. A new module is one folder with
# a CMakeLists.txt that calls this, and one add_subdirectory().
function(keymint_layer target)
  cmake_parse_arguments(ARG "MODULE" "" "REQUIRES" ${ARGN})
  file(RELATIVE_PATH folder ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  string(REPLACE "/" "_" include_name ${folder})
  set(include_dir ${PROJECT_BINARY_DIR}/include/${include_name})
  # One link a header, made anew at each configuration; a header added or
  # removed later configures again (CONFIGURE_DEPENDS).
  file(REMOVE_RECURSE ${include_dir})
  file(MAKE_DIRECTORY ${include_dir}/${folder})
  file(GLOB headers CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  foreach(header IN LISTS headers)
    get_filename_component(name ${header} NAME)
    file(CREATE_LINK ${header} ${include_dir}/${folder}/${name} SYMBOLIC)
  endforeach()
  target_include_directories(${target} PUBLIC ${include_dir})
  if(ARG_REQUIRES)
    target_link_libraries(${target} PUBLIC ${ARG_REQUIRES})
  endif()
  if(ARG_MODULE)
    set_property(GLOBAL APPEND PROPERTY KEYMINT_MODULES ${target})
  endif()
  keymint_check_includes(${target} ${folder})
  if(KEYMINT_UNITY_LAYERS)
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 16)
  endif()

  # The normal build has the checks; the sanitizer and fuzz builds, which
  # link the same objects, leave them out.
  # The checks share one compiled copy of the empty program.
  if(NOT KEYMINT_CHECKS_ONLY)
    if(NOT TARGET keymint_layer_check_main)
      add_library(keymint_layer_check_main OBJECT ${PROJECT_SOURCE_DIR}/cmake/LayerLinkCheck.cpp)
    endif()
    add_executable(keymint_layer_check_${include_name} $<TARGET_OBJECTS:keymint_layer_check_main>)
    set_target_properties(keymint_layer_check_${include_name} PROPERTIES LINKER_LANGUAGE CXX)
    target_link_libraries(keymint_layer_check_${include_name} PRIVATE "$<LINK_LIBRARY:WHOLE_ARCHIVE,${target}>")
  endif()
endfunction()

# keymint_check_includes(TARGET FOLDER): a step of the build, before any of
# TARGET's sources is compiled, that refuses an include that leaves the
# project's include folders by another way than their names: a path with
# "..", in quotes or angle brackets ("../x.h", <../x.h>,
# <payment/../cli/x.h>), and an include through a macro, whose file the
# folders cannot vouch for (cmake/CheckIncludes.cmake). A plain
# `cmake --build` fails on it, naming the file and the line.
function(keymint_check_includes target folder)
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS
       ${CMAKE_CURRENT_SOURCE_DIR}/*.h ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  # A layer's check reads its own folder, not its modules', which check
  # themselves.
  file(GLOB subfolders LIST_DIRECTORIES true ${CMAKE_CURRENT_SOURCE_DIR}/*)
  foreach(sub IN LISTS subfolders)
    if(IS_DIRECTORY ${sub})
      list(FILTER sources EXCLUDE REGEX "^${sub}/")
    endif()
  endforeach()
  string(REPLACE "/" "_" name ${folder})
  set(stamp ${CMAKE_CURRENT_BINARY_DIR}/includes-checked.stamp)
  set(list_file ${CMAKE_CURRENT_BINARY_DIR}/includes-to-check.txt)
  file(WRITE ${list_file}.in "${sources}")
  configure_file(${list_file}.in ${list_file} COPYONLY)
  add_custom_command(OUTPUT ${stamp}
    COMMAND ${CMAKE_COMMAND} -DLIST=${list_file} -DROOT=${PROJECT_SOURCE_DIR} -DSTAMP=${stamp}
            -P ${PROJECT_SOURCE_DIR}/cmake/CheckIncludes.cmake
    DEPENDS ${sources} ${list_file} ${PROJECT_SOURCE_DIR}/cmake/CheckIncludes.cmake
    COMMENT "Checking the includes of ${folder}"
    VERBATIM)
  add_custom_target(keymint_includes_${name} DEPENDS ${stamp})
  add_dependencies(${target} keymint_includes_${name})
endfunction()
