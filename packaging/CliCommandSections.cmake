# SPDX-License-Identifier: Apache-2.0
#
# Writes the COMMANDS section of keymint-cli(1) as a help2man include file:
# for every command that the program's --help names, the text of
# "keymint-cli COMMAND --help", kept as the program lays it out.
#
#   cmake -DCLI=path/to/keymint-cli -DOUTPUT=commands.h2m -P CliCommandSections.cmake
#
# A word of the program's help is a command when "keymint-cli WORD --help"
# prints a usage line for that word; any other word gets the program's own
# usage back. So a command added to the program and named in its --help
# comes into the page without a change here.

foreach(required CLI OUTPUT)
  if(NOT DEFINED ${required})
    message(FATAL_ERROR "CliCommandSections.cmake: -D${required}=... is missing")
  endif()
endforeach()

function(run_help out)
  execute_process(COMMAND "${CLI}" ${ARGN}
    INPUT_FILE /dev/null
    OUTPUT_VARIABLE text
    ERROR_QUIET
    RESULT_VARIABLE status
    TIMEOUT 10)
  set(${out} "${text}" PARENT_SCOPE)
  set(${out}_STATUS "${status}" PARENT_SCOPE)
endfunction()

# Roff text to be shown as it is: backslashes and minus signs escaped, and no
# line taken as a request.
function(roff_verbatim out text)
  string(REPLACE "\\" "\\e" text "${text}")
  string(REPLACE "-" "\\-" text "${text}")
  string(REGEX REPLACE "(^|\n)([.'])" "\\1\\\\&\\2" text "${text}")
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

run_help(program_usage --help)
if(NOT program_usage_STATUS EQUAL 0 OR program_usage STREQUAL "")
  message(FATAL_ERROR "${CLI} --help failed (${program_usage_STATUS})")
endif()

string(REGEX MATCHALL "[a-z][a-z0-9]*(-[a-z0-9]+)*" words "${program_usage}")
list(REMOVE_DUPLICATES words)

set(section "[COMMANDS]\n")
set(found 0)
foreach(word IN LISTS words)
  run_help(usage ${word} --help)
  if(NOT usage MATCHES "^[Uu]sage: keymint-cli ${word}[ \n]")
    continue()
  endif()
  string(STRIP "${usage}" usage)
  roff_verbatim(usage "${usage}")
  string(APPEND section ".SS ${word}\n.nf\n${usage}\n.fi\n")
  math(EXPR found "${found} + 1")
endforeach()

if(found EQUAL 0)
  message(FATAL_ERROR "no command of ${CLI} answered \"COMMAND --help\" with its usage")
endif()
file(WRITE "${OUTPUT}" "${section}")
