# Runs check_imports.py with the allow lists ALLOW on BINARIES (each separated by "|") and fails unless its exit status is STATUS
# and, when given, its messages contain MESSAGE.
string(REPLACE "|" ";" binaries "${BINARIES}")
string(REPLACE "|" ";" lists "${ALLOW}")
set(allow_options)
foreach(allow_list IN LISTS lists)
  list(APPEND allow_options --allow ${allow_list})
endforeach()
execute_process(COMMAND ${PYTHON} ${CHECK} --objdump ${OBJDUMP} ${allow_options} ${binaries}
                RESULT_VARIABLE status OUTPUT_VARIABLE listing ERROR_VARIABLE messages)
if(NOT status STREQUAL STATUS)
  message(FATAL_ERROR "check_imports.py answered ${status}, expected ${STATUS}:\n${messages}")
endif()
if(DEFINED MESSAGE AND NOT messages MATCHES "${MESSAGE}")
  message(FATAL_ERROR "check_imports.py did not say '${MESSAGE}':\n${messages}")
endif()
if(listing STREQUAL "")
  message(FATAL_ERROR "check_imports.py listed no import")
endif()
