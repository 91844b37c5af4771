# The real Windows backend end to end, under Wine: an installation put into a Wine prefix of its
# own (the product keys imported into Wine's registry with `reg import`, the installation's
# files into drive_c), the real module loaded by the real host without --machine; then the same
# installation as an emulated machine, with Wine's own firmware table captured into it. The hits
# of both must be equal, whole, and complete.
#
#   WINE_RUN   the build's wine-run;  PREFIX  the prefix to make (removed first)
#   BIN        the win32 bin folder;  MACHINE the installation, an emulated machine folder
#   EVENTS     the events;  WORK  a scratch folder;  EXPECTED_HIT  the first hit, "UID" for its uid
cmake_policy(VERSION 3.25)

set(ENV{GAMIFICATION_WINE_PREFIX} ${PREFIX})
unset(ENV{GAMIFICATION_MACHINE})
unset(ENV{EVENT_MANAGER_ZORBEL_VARIANT})

function(run)
  cmake_parse_arguments(RUN "" "OUTPUT" "COMMAND" ${ARGN})
  execute_process(COMMAND ${WINE_RUN} ${RUN_COMMAND} OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${RUN_COMMAND}: exit status ${status}\n--- standard output:\n${out}--- standard error:\n${err}")
  endif()
  string(REPLACE "\r\n" "\n" out "${out}")
  if(RUN_OUTPUT)
    set(${RUN_OUTPUT} "${out}" PARENT_SCOPE)
  endif()
endfunction()

function(windows_path unix_path variable)
  string(REPLACE "/" "\\" path "Z:${unix_path}")
  set(${variable} "${path}" PARENT_SCOPE)
endfunction()

# A fresh prefix, so that the registry holds exactly what this test imports.
if(EXISTS ${PREFIX})
  execute_process(COMMAND env WINEPREFIX=${PREFIX} wineserver -k OUTPUT_QUIET ERROR_QUIET)
  file(REMOVE_RECURSE ${PREFIX} ${PREFIX}.lock)
endif()
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})

# The registry: the machine's registry.reg is an export of a 64-bit Windows, the product's keys
# under Wow6432Node; imported in the 64-bit view they land where the 32-bit module reads them.
# The first program of a new prefix starts Wine's services, which live as long as its server
# and keep the standard streams they were given: a file here, not a pipe that execute_process
# would wait on until they end.
windows_path(${MACHINE}/registry.reg registry_file)
execute_process(COMMAND ${WINE_RUN} reg import ${registry_file} /reg:64
                OUTPUT_FILE ${WORK}/reg_import.log ERROR_FILE ${WORK}/reg_import.log RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  file(READ ${WORK}/reg_import.log log)
  message(FATAL_ERROR "reg import ${registry_file} /reg:64: exit status ${status}\n${log}")
endif()
run(COMMAND reg query "HKLM\\SOFTWARE\\VANTOR Software\\Vantor" /v ProgramFolder /reg:32 OUTPUT seen_32)
if(NOT seen_32 MATCHES "ProgramFolder +REG_SZ +C:\\\\Vantor")
  message(FATAL_ERROR "the 32-bit view does not show the imported product key:\n${seen_32}")
endif()
# The files: drive C: of the machine into the prefix's drive_c.
file(COPY ${MACHINE}/drives/c/ DESTINATION ${PREFIX}/drive_c)

# The emulated twin: the same registry, environment and files, no settings store (the real
# system has none either, so both send en-US), and Wine's firmware table. Disks it has none:
# under Wine every disk open fails.
set(twin ${WORK}/emulated)
file(MAKE_DIRECTORY ${twin}/firmware)
file(COPY ${MACHINE}/registry.reg ${MACHINE}/environment.txt ${MACHINE}/drives DESTINATION ${twin})
windows_path(${twin}/firmware/smbios.bin firmware_file)
execute_process(COMMAND ${WINE_RUN} ${BIN}/firmware_table_dump.exe ${firmware_file}
                ERROR_VARIABLE err RESULT_VARIABLE status)
if(status EQUAL 3)
  set(wine_has_table OFF)
  message(STATUS "Wine answers no firmware table; the twin has none either")
elseif(status EQUAL 0)
  set(wine_has_table ON)
else()
  message(FATAL_ERROR "capturing Wine's firmware table failed (${status}): ${err}")
endif()

run(COMMAND ${BIN}/gamification-host.exe translate --hits-only ${EVENTS} OUTPUT real_hits)
run(COMMAND ${BIN}/gamification-host.exe --machine ${twin} translate --hits-only ${EVENTS} OUTPUT twin_hits)

set(problems "")
if(NOT real_hits STREQUAL twin_hits)
  string(APPEND problems "the hits on Wine's registry differ from those of the emulated twin\n")
endif()
string(REGEX MATCH "^[^\n]*" first_hit "${real_hits}")
string(REGEX MATCH "&uid=([0-9A-F]*)&" uid_pair "${first_hit}")
set(uid "${CMAKE_MATCH_1}")
string(LENGTH "${uid}" uid_length)
if(NOT uid_length EQUAL 64)
  string(APPEND problems "the uid \"${uid}\" is not 64 hexadecimal digits\n")
endif()
# The firmware half of the fingerprint (its second 16 bytes) comes from Wine's table.
string(SUBSTRING "${uid}" 32 -1 firmware_digest)
if(wine_has_table AND firmware_digest STREQUAL "00000000000000000000000000000000")
  string(APPEND problems "Wine has a firmware table, but the fingerprint's firmware digest is zero\n")
endif()
string(REPLACE "UID" "${uid}" expected_hit "${EXPECTED_HIT}")
if(NOT first_hit STREQUAL expected_hit)
  string(APPEND problems "the first hit is\n  ${first_hit}\nexpected\n  ${expected_hit}\n")
endif()
if(problems)
  message(FATAL_ERROR "${problems}--- hits on Wine's registry:\n${real_hits}--- hits of the emulated twin:\n${twin_hits}")
endif()
message(STATUS "hits equal; uid ${uid}")
