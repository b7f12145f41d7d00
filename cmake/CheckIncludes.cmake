# SPDX-License-Identifier: Apache-2.0
# cmake -DLIST=FILE -DROOT=DIR -DSTAMP=FILE -P CheckIncludes.cmake
# Reads the sources named in LIST (a CMake list) and fails on the first
# include that leaves the include folders by another way than their names:
#   #include "../x.h"   #include <../x.h>   #include "payment/../cli/x.h"
#   #include SOME_MACRO
#   #include "emv/Tlv.h"  (from payment/: a subfolder reached beside the file)
# Each refusal names the file, relative to ROOT, and the line. On success
# the STAMP file is touched, so that the step runs again only when a source
# changes.
file(READ ${LIST} sources)
set(faults "")
foreach(source IN LISTS sources)
  if(NOT EXISTS ${source})
    continue()
  endif()
  file(STRINGS ${source} lines REGEX "^[ \t]*#[ \t]*include")
  if(NOT lines)
    continue()
  endif()
  # file(STRINGS) gives the matching lines without their numbers; they are
  # found again below only for a refusal.
  foreach(line IN LISTS lines)
    set(why "")
    if(line MATCHES "^[ \t]*#[ \t]*include[ \t]*[\"<]([^\">]*)[\">]")
      set(path ${CMAKE_MATCH_1})
      get_filename_component(beside ${source} DIRECTORY)
      if(path MATCHES "(^|/)\\.\\.(/|$)")
        set(why "a path that climbs out with \"..\"")
      elseif(path MATCHES "/" AND EXISTS ${beside}/${path})
        # "emv/Tlv.h" from payment/Mac.cpp: found beside the including file
        # rather than through the include folders, which would refuse it.
        set(why "a path found beside the file, not through the include folders")
      endif()
    elseif(line MATCHES "^[ \t]*#[ \t]*include[ \t]*[A-Za-z_]")
      set(why "an include through a macro")
    endif()
    if(why)
      file(RELATIVE_PATH shown ${ROOT} ${source})
      file(STRINGS ${source} all)
      set(number 0)
      foreach(candidate IN LISTS all)
        math(EXPR number "${number} + 1")
        if(candidate STREQUAL line)
          break()
        endif()
      endforeach()
      string(APPEND faults "${shown}:${number}: ${why}: ${line}\n")
    endif()
  endforeach()
endforeach()
if(faults)
  message(FATAL_ERROR "An include leaves the project's include folders:\n${faults}"
          "Name the header by its folder from the root (\"payment/emv/Tlv.h\").")
endif()
file(TOUCH ${STAMP})
