# Fails unless every header in INCLUDE_DIR/gamification stands on its own: it includes only
# standard headers (<name>) and other public headers (<gamification/name.h>), and it compiles
# alone, included twice, with COMPILER and nothing but INCLUDE_DIR on the include path. WORK is
# a scratch folder. A header that reaches for the module's internals, a third-party library or
# a system header, or leans on an include it does not make, is named with the reason.
cmake_policy(VERSION 3.25)

file(GLOB headers RELATIVE ${INCLUDE_DIR}/gamification ${INCLUDE_DIR}/gamification/*.h)
list(SORT headers)
if(NOT headers)
  message(FATAL_ERROR "no headers in ${INCLUDE_DIR}/gamification")
endif()
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})

set(problems "")
foreach(header IN LISTS headers)
  file(STRINGS ${INCLUDE_DIR}/gamification/${header} includes REGEX "^[ \t]*#[ \t]*include")
  foreach(line IN LISTS includes)
    if(line MATCHES "^[ \t]*#[ \t]*include[ \t]*<gamification/([a-z0-9_]+\\.h)>")
      if(NOT EXISTS ${INCLUDE_DIR}/gamification/${CMAKE_MATCH_1})
        string(APPEND problems "${header}: includes gamification/${CMAKE_MATCH_1}, which is not a public header\n")
      endif()
    elseif(NOT line MATCHES "^[ \t]*#[ \t]*include[ \t]*<[a-z_]+>")
      string(STRIP "${line}" line)
      string(APPEND problems "${header}: ${line} is neither a standard header nor a public one\n")
    endif()
  endforeach()

  string(REPLACE ".h" ".cpp" source ${header})
  file(WRITE ${WORK}/${source} "#include <gamification/${header}>\n#include <gamification/${header}>\n")
  execute_process(COMMAND ${COMPILER} -std=c++20 -fsyntax-only -Wall -Wextra -Wpedantic -Werror
                          -I ${INCLUDE_DIR} ${WORK}/${source}
                  RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(NOT status EQUAL 0)
    string(REGEX MATCH "[^\n]*error[^\n]*" first_error "${out}")
    string(APPEND problems "${header}: does not compile alone: ${first_error}\n")
  endif()
endforeach()

list(LENGTH headers count)
if(problems)
  # As written, one line each: the formatted message of FATAL_ERROR would wrap them.
  message(NOTICE "${problems}")
  message(FATAL_ERROR "public headers that do not stand alone (above)")
endif()
message(STATUS "${count} public headers stand alone")
