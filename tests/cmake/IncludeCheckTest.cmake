# SPDX-License-Identifier: Apache-2.0
# cmake -DCHECK=... -DFIXTURES=... -DWORK=... -P IncludeCheckTest.cmake
# Runs the build's include check over two fixtures: every way out in
# ClimbingIncludes.txt must be refused with its line, and the allowed
# includes of AllowedInclude.cpp must pass.
function(run_check source result output)
  file(WRITE ${WORK}/check-list.txt "${source}")
  execute_process(COMMAND ${CMAKE_COMMAND} -DLIST=${WORK}/check-list.txt -DROOT=${FIXTURES}
                          -DSTAMP=${WORK}/check.stamp -P ${CHECK}
                  RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
  set(${result} ${status} PARENT_SCOPE)
  set(${output} "${out}${err}" PARENT_SCOPE)
endfunction()

run_check(${FIXTURES}/ClimbingIncludes.txt status output)
if(status EQUAL 0)
  message(FATAL_ERROR "the include check passed a file that climbs out:\n${output}")
endif()
# The fixture's lines, as the check must name them.
foreach(expected
    "ClimbingIncludes.txt:4: a path that climbs out"
    "ClimbingIncludes.txt:5: a path that climbs out"
    "ClimbingIncludes.txt:6: a path that climbs out"
    "ClimbingIncludes.txt:8: an include through a macro"
    "ClimbingIncludes.txt:9: a path found beside the file")
  string(FIND "${output}" "${expected}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "the include check did not say \"${expected}\":\n${output}")
  endif()
endforeach()
string(FIND "${output}" "ClimbingIncludes.txt:3:" at)
if(NOT at EQUAL -1)
  message(FATAL_ERROR "the include check refused an allowed include:\n${output}")
endif()

run_check(${FIXTURES}/AllowedInclude.cpp status output)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "the include check refused allowed includes:\n${output}")
endif()
