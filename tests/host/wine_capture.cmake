# A capture of a real Windows, under Wine, replayed: the installation put into a Wine prefix of
# its own as wine_installation.cmake puts it (the product keys imported with `reg import`, the
# files copied into drive_c), then `gamification-inspect.exe capture` there without --machine.
# The capture replayed with --machine, by the Windows programs and by the Linux programs (when
# LINUX_BIN holds them), must give the hits of the real system, whole, and the same
# fingerprint --explain and setup-info (the JSON answers but for their "machine" member).
#
#   WINE_RUN   the build's wine-run;  PREFIX  the prefix to make (removed first)
#   BIN        the win32 bin folder;  MACHINE the installation, an emulated machine folder
#   EVENTS     the events;  WORK  a scratch folder;  LINUX_BIN  the Linux programs' folder, or empty
cmake_policy(VERSION 3.25)

set(ENV{GAMIFICATION_WINE_PREFIX} ${PREFIX})
unset(ENV{GAMIFICATION_MACHINE})
unset(ENV{EVENT_MANAGER_ZORBEL_VARIANT})

function(windows_path unix_path variable)
  string(REPLACE "/" "\\" path "Z:${unix_path}")
  set(${variable} "${path}" PARENT_SCOPE)
endfunction()

# answer(OUT command...): standard output of a run that must succeed, without a JSON answer's
# "machine" member.
function(answer out)
  execute_process(COMMAND ${ARGN} OUTPUT_VARIABLE text ERROR_VARIABLE err RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${ARGN}: exit status ${status}\n--- standard output:\n${text}--- standard error:\n${err}")
  endif()
  string(REPLACE "\r\n" "\n" text "${text}")
  if(text MATCHES "^{")
    string(JSON text ERROR_VARIABLE missing REMOVE "${text}" machine)
    # The Windows and the Linux programs are two builds, whose versions may differ.
    string(JSON text ERROR_VARIABLE missing REMOVE "${text}" tool)
    # The installation has no persistent GUID: each collection makes one at random.
    string(JSON text ERROR_VARIABLE missing REMOVE "${text}" fields persistent_guid)
  endif()
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

if(EXISTS ${PREFIX})
  execute_process(COMMAND env WINEPREFIX=${PREFIX} wineserver -k OUTPUT_QUIET ERROR_QUIET)
  file(REMOVE_RECURSE ${PREFIX} ${PREFIX}.lock)
endif()
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})

# The installation in Wine's registry (in the 64-bit view, where the export has it) and drive C:.
# Wine's services, started by the first program of the prefix, keep the streams they are given:
# a file, not a pipe.
windows_path(${MACHINE}/registry.reg registry_file)
execute_process(COMMAND ${WINE_RUN} reg import ${registry_file} /reg:64
                OUTPUT_FILE ${WORK}/reg_import.log ERROR_FILE ${WORK}/reg_import.log RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  file(READ ${WORK}/reg_import.log log)
  message(FATAL_ERROR "reg import ${registry_file} /reg:64: exit status ${status}\n${log}")
endif()
file(COPY ${MACHINE}/drives/c/ DESTINATION ${PREFIX}/drive_c)

set(capture ${WORK}/capture)
windows_path(${capture} capture_windows)
set(runs "host|translate|--hits-only|EVENTS" "inspect|--json|fingerprint|--explain" "inspect|--json|setup-info")

# run_all(OUT bin suffix emulator machine events): the answers of the runs, as OUT_0, OUT_1, ...
# (kept apart: a JSON answer's brackets would group the items of a CMake list).
function(run_all out bin suffix emulator machine events)
  set(index 0)
  foreach(run IN LISTS runs)
    string(REPLACE "|" ";" run "${run}")
    list(POP_FRONT run program)
    list(FIND run EVENTS at)
    if(at GREATER -1)
      list(REMOVE_AT run ${at})
      list(INSERT run ${at} "${events}")
    endif()
    if(machine)
      set(run --machine ${machine} ${run})
    endif()
    answer(text ${emulator} ${bin}/gamification-${program}${suffix} ${run})
    set(${out}_${index} "${text}" PARENT_SCOPE)
    math(EXPR index "${index} + 1")
  endforeach()
endfunction()

windows_path(${EVENTS} events_windows)
run_all(real ${BIN} .exe ${WINE_RUN} "" ${events_windows})
answer(captured ${WINE_RUN} ${BIN}/gamification-inspect.exe capture ${capture_windows})
file(WRITE ${WORK}/capture.txt "${captured}")
run_all(windows_replay ${BIN} .exe ${WINE_RUN} ${capture_windows} ${events_windows})
set(replays windows_replay)
if(LINUX_BIN AND EXISTS ${LINUX_BIN}/gamification-host AND EXISTS ${LINUX_BIN}/gamification-inspect)
  run_all(linux_replay ${LINUX_BIN} "" "" ${capture} ${EVENTS})
  list(APPEND replays linux_replay)
else()
  message(STATUS "no Linux programs in \"${LINUX_BIN}\": the capture is replayed under Wine only")
endif()

set(problems "")
list(LENGTH runs count)
math(EXPR last "${count} - 1")
foreach(replay IN LISTS replays)
  foreach(index RANGE ${last})
    list(GET runs ${index} run)
    if(NOT "${${replay}_${index}}" STREQUAL "${real_${index}}")
      string(APPEND problems "${replay}: ${run} differs from the real system's\n--- real:\n${real_${index}}\n--- replayed:\n${${replay}_${index}}\n")
    endif()
  endforeach()
endforeach()
if(NOT real_0 MATCHES "^v=1&tid=[^\n]*&uid=[0-9A-F]+&")
  string(APPEND problems "the real system gave no hits with a fingerprint:\n${real_0}\n")
endif()
if(problems)
  message(FATAL_ERROR "${problems}--- the capture:\n${captured}")
endif()
message(STATUS "${replays}: the same answers as the real system\n${captured}")
