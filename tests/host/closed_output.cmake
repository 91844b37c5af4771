# Both programs writing into output that is gone: a pipe whose reader stops after one byte
# (`| head -c1`), a pipe whose reader has already closed, a closed standard output (`>&-`). Each
# row must end with status 1 and say on standard error that standard output cannot be written,
# never be ended by a signal (SIGPIPE) or end without a word. The writer's status is the one
# read, never the reader's.
#   cmake -DHOST=... -DINSPECT=... -DEMULATOR=... -DSOURCE=... -DWORK=... -P closed_output.cmake
cmake_policy(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/tool_runs.cmake)

set(installation ${SOURCE}/tests/host/machines/installation)

# Events enough for far more output than a pipe holds (about 1 MB for 64 KiB), so that the writer
# is still writing when the reader has gone, however the two are scheduled.
string(REPEAT "{\"group\":1,\"subgroup\":1,\"id\":13,\"parameters\":{\"new\":\"2.1.0\",\"previous\":5}}\n" 3000 many)
file(WRITE ${WORK}/many.jsonl "${many}")
unset(many)

set(failures 0)
set(ran 0)
# row(name program how exit stderr-regex ARGS ...), `how` one of
#   HEAD         the program's output piped into `head -c1`
#   READER_GONE  the program's output into a pipe whose only reader opened it and closed it
#                before the program started (a FIFO, so that the order is certain)
#   CLOSED       the program started with standard output closed
function(row name program how exit pattern)
  cmake_parse_arguments(R "" "" "ARGS" ${ARGN})
  tool_command(command ${program} ${R_ARGS})
  set(pipeline "")
  if(how STREQUAL "HEAD")
    set(pipeline COMMAND head -c1)
  elseif(how STREQUAL "READER_GONE")
    set(fifo ${WORK}/${name}.fifo)
    # Lines, not ";", which would split the script as a CMake list. The reader's subshell opens
    # the FIFO (which lets the writer's open return) and ends; `wait` makes sure it has.
    set(command sh -c "f=$1\nshift\nmkfifo \"$f\" || exit 125\n(exec 3<\"$f\") &\nexec 4>\"$f\"\nwait\nexec \"$@\" >&4 4>&-"
        sh ${fifo} ${command})
  elseif(how STREQUAL "CLOSED")
    set(command sh -c "exec \"$@\" >&-" sh ${command})
  else()
    message(FATAL_ERROR "${name}: unknown way ${how}")
  endif()
  message(STATUS "${name}")
  execute_process(COMMAND ${command} ${pipeline} RESULTS_VARIABLE statuses ERROR_VARIABLE err
                  OUTPUT_QUIET TIMEOUT 120)
  list(GET statuses 0 status)
  tool_verdict()
endfunction()

set(broken_pipe "cannot write standard output: Broken pipe\n$")
set(closed "cannot write standard output: Bad file descriptor\n$")
set(translate --machine ${installation} translate ${WORK}/many.jsonl)
row(host_translate_into_head host HEAD 1 "${broken_pipe}" ARGS ${translate})
row(host_hits_into_head host HEAD 1 "${broken_pipe}" ARGS --machine ${installation} translate --hits-only ${WORK}/many.jsonl)
row(host_translate_reader_gone host READER_GONE 1 "${broken_pipe}" ARGS ${translate})
row(host_info_reader_gone host READER_GONE 1 "${broken_pipe}" ARGS --machine ${example} info)
row(host_help_reader_gone host READER_GONE 1 "${broken_pipe}" ARGS help)
row(inspect_state_reader_gone inspect READER_GONE 1 "${broken_pipe}" ARGS --machine ${example} state)
row(inspect_json_state_reader_gone inspect READER_GONE 1 "${broken_pipe}" ARGS --machine ${example} --json state)
row(inspect_smbios_reader_gone inspect READER_GONE 1 "${broken_pipe}" ARGS smbios ${example}/firmware/smbios.bin)
row(inspect_help_reader_gone inspect READER_GONE 1 "${broken_pipe}" ARGS --help)
row(host_help_closed host CLOSED 1 "${closed}" ARGS help)
row(host_translate_closed host CLOSED 1 "${closed}" ARGS ${translate})
row(inspect_help_closed inspect CLOSED 1 "${closed}" ARGS help)
row(inspect_state_closed inspect CLOSED 1 "${closed}" ARGS --machine ${example} state)

message(STATUS "closed output: ${ran} cases run, ${failures} failed")
if(failures)
  message(FATAL_ERROR "${failures} of ${ran} closed-output cases failed")
endif()
