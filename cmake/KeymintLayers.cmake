# SPDX-License-Identifier: Apache-2.0
#
# The layers: codecs <- cipher <- payment <- ep2 <- app, cli. A layer includes
# and calls itself and the layers below it, never one above; the build holds
# it to that.
#
# Includes: keymint_layer(TARGET) gives the target of the folder it is called
# from an include folder of its own in the build tree, which holds a single
# link named after the source folder:
#   <build>/include/payment/payment -> <source>/payment
# That folder is PUBLIC, so "payment/Mac.h" is found by payment's own sources
# and by every target that links payment, and by nothing below it: there an
# upward include fails with "No such file or directory". Tests, fuzz targets
# and benchmarks add the repository root privately instead.
#
# Calls: keymint_layer() also adds keymint_layer_check_LAYER to the normal
# build, an empty program linked with every object of the layer's library
# (whole archive) and the layers below it, nothing above. An upward call
# leaves an undefined reference there, whether or not a program of today
# happens to pull in the object that makes it.
#
# Batches: with KEYMINT_UNITY_LAYERS (the test command's two trees), a
# layer's sources are compiled in batches of 16, each batch one compiler run
# that reads the standard and the project's headers once instead of once a
# source; the test binaries and fuzz targets stay one source a run. A name
# defined at file scope of a source (in its anonymous namespace too) must
# then differ from those of the layer's other sources: two kBlock constants
# or two enums with a NameColumn in one layer break its batch.

function(keymint_layer target)
  get_filename_component(folder ${CMAKE_CURRENT_SOURCE_DIR} NAME)
  set(include_dir ${PROJECT_BINARY_DIR}/include/${folder})
  file(MAKE_DIRECTORY ${include_dir})
  file(CREATE_LINK ${CMAKE_CURRENT_SOURCE_DIR} ${include_dir}/${folder} SYMBOLIC)
  target_include_directories(${target} PUBLIC ${include_dir})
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
    add_executable(keymint_layer_check_${folder} $<TARGET_OBJECTS:keymint_layer_check_main>)
    set_target_properties(keymint_layer_check_${folder} PROPERTIES LINKER_LANGUAGE CXX)
    target_link_libraries(keymint_layer_check_${folder} PRIVATE "$<LINK_LIBRARY:WHOLE_ARCHIVE,${target}>")
  endif()
endfunction()
