# Lists the symbols of BINARY with LISTER and fails unless symbols matching the extended regular
# expression PATTERN are EXPECT (absent or present). grep does the matching: a CMake regular
# expression over a listing of this size takes minutes.
cmake_policy(VERSION 3.25)

execute_process(COMMAND ${LISTER} ${BINARY} COMMAND grep -E "${PATTERN}"
                OUTPUT_VARIABLE found ERROR_VARIABLE errors RESULTS_VARIABLE statuses)
list(GET statuses 0 lister_status)
if(NOT lister_status EQUAL 0)
  message(FATAL_ERROR "${LISTER} ${BINARY} failed (${lister_status}): ${errors}")
endif()
string(REGEX MATCHALL "[^\n]+" lines "${found}")
list(LENGTH lines count)
if(EXPECT STREQUAL "absent" AND count GREATER 0)
  list(SUBLIST lines 0 20 shown)
  list(JOIN shown "\n" shown)
  message(FATAL_ERROR "${BINARY} holds ${count} symbols matching ${PATTERN}, for example:\n${shown}")
elseif(EXPECT STREQUAL "present" AND count EQUAL 0)
  message(FATAL_ERROR "${BINARY} holds no symbol matching ${PATTERN}; the listing cannot show them")
endif()
