# Fails unless MODULE exports exactly the module's two factories, or the sorted list EXPECTED
# (names separated by "|") when given. LISTER is the command that lists a binary's exports:
# "nm -D --defined-only" for ELF, "objdump -p" for PE.
set(expected "CreateGamificationModuleRaw;_ZN3vtx12gamification6detail12CreateModuleEv")
if(DEFINED EXPECTED)
  string(REPLACE "|" ";" expected "${EXPECTED}")
endif()

execute_process(COMMAND ${LISTER} ${MODULE} OUTPUT_VARIABLE listing RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "listing the exports of ${MODULE} failed: ${result}")
endif()

set(exports "")
string(REPLACE "\n" ";" lines "${listing}")
if(listing MATCHES "Ordinal/Name Pointer")
  # PE: the names follow "[Ordinal/Name Pointer] Table" as "[   0] name" up to a blank line.
  set(in_table FALSE)
  foreach(line IN LISTS lines)
    if(line MATCHES "Ordinal/Name Pointer\\] Table")
      set(in_table TRUE)
    elseif(in_table AND line MATCHES "^[ \t]*\\[ *[0-9]+\\] (.+)$")
      list(APPEND exports "${CMAKE_MATCH_1}")
    elseif(in_table AND line STREQUAL "")
      set(in_table FALSE)
    endif()
  endforeach()
else()
  # ELF: "address type name"; a version script leaves only the global symbols defined.
  foreach(line IN LISTS lines)
    if(line MATCHES "^[0-9a-fA-F]+ [A-Za-z] (.+)$")
      list(APPEND exports "${CMAKE_MATCH_1}")
    endif()
  endforeach()
endif()

list(SORT exports)
if(NOT exports STREQUAL expected)
  message(FATAL_ERROR "${MODULE} exports [${exports}], expected exactly [${expected}]")
endif()
message(STATUS "${MODULE} exports exactly: ${exports}")
