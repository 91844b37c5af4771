# What the tables of runs of both programs share (bad_input, closed_output, hostile_files,
# hostile_text; deep_folder takes the command alone): an empty work folder, the command that runs
# a program, and the verdict on how a run ended. Included by those scripts, which are given HOST,
# INSPECT, EMULATOR, SOURCE and WORK, and keep the counts `ran` and `failures`.

# Each table starts in an empty WORK and makes its fixtures from the example machine; `posix`
# says that the programs run natively (not under Wine), for the rows only Linux can have.
include(${CMAKE_CURRENT_LIST_DIR}/../support/json_schema_check.cmake)
set(example ${SOURCE}/examples/machine)
set(posix FALSE)
if(NOT EMULATOR)
  set(posix TRUE)
endif()
set(ran 0)
set(failures 0)
set(skipped "")
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
# Under Wine the first program of a fresh server starts Wine's own services, which keep the
# standard output and error they were given until the server ends, a minute after its last
# program: given a run's pipes, they hold that run (and, the server gone by then, the next run
# starts them again). A first run without pipes gives them none.
if(EMULATOR)
  execute_process(COMMAND ${EMULATOR} ${HOST} --version OUTPUT_FILE /dev/null ERROR_FILE /dev/null)
endif()

# fail(message): a failure the script found itself, counted in `failures`.
function(fail message)
  message(SEND_ERROR "${message}")
  math(EXPR failed_now "${failures} + 1")
  set(failures ${failed_now} PARENT_SCOPE)
endfunction()

# tool_command(OUT program ARGS...): the host ("host") or the support tool with ARGS, through
# EMULATOR when the programs are Windows programs.
function(tool_command out program)
  if(program STREQUAL "host")
    set(command ${HOST} ${ARGN})
  else()
    set(command ${INSPECT} ${ARGN})
  endif()
  if(EMULATOR)
    set(command ${EMULATOR} ${command})
  endif()
  set(${out} "${command}" PARENT_SCOPE)
endfunction()

# tool_run(program [POSIX] [WINE] [UNPRIVILEGED] [INPUT file] [PIPE file] [STDOUT_TO file]
#          [FEED fifo file] [STDOUT regex] [TIMEOUT seconds] ARGS ...): runs the row `name` of
# the calling table and leaves `out`, `err`, `status` and `expected_stdout` for tool_verdict,
# or sets `row_skipped`. POSIX rows run natively only, WINE rows under Wine only; UNPRIVILEGED
# runs the program as user nobody (the permission bits bind no administrator), and is skipped,
# listed in `skipped`, when root cannot drop its privileges; INPUT gives the file as standard
# input, PIPE through a pipe; FEED writes the file into the FIFO while the program reads it. A
# program that waits where it should refuse fails the row at the timeout (120 seconds unless
# given).
function(tool_run program)
  cmake_parse_arguments(R "POSIX;WINE;UNPRIVILEGED" "INPUT;PIPE;STDOUT_TO;STDOUT;TIMEOUT" "FEED;ARGS" ${ARGN})
  set(row_skipped TRUE PARENT_SCOPE)
  if((R_POSIX AND NOT posix) OR (R_WINE AND posix))
    return()
  endif()
  tool_command(command ${program} ${R_ARGS})
  if(R_UNPRIVILEGED)
    execute_process(COMMAND id -u OUTPUT_VARIABLE user OUTPUT_STRIP_TRAILING_WHITESPACE)
    if(user STREQUAL "0")
      execute_process(COMMAND setpriv --version RESULT_VARIABLE no_setpriv OUTPUT_QUIET ERROR_QUIET)
      if(no_setpriv)
        set(skipped "${skipped}  ${name}: running as root, and setpriv is missing to drop the privileges\n" PARENT_SCOPE)
        return()
      endif()
      set(command setpriv --reuid=65534 --regid=65534 --clear-groups ${command})
    endif()
  endif()
  if(R_FEED)
    list(GET R_FEED 0 fifo)
    list(GET R_FEED 1 feed)
    # Lines, not ";", which would split the script as a CMake list. The writer holds none of the
    # run's output pipes and gives up after a while: a program that refuses the FIFO at once
    # leaves it waiting for a reader, and the run must end with the program.
    set(command sh -c "f=$1 p=$2\nshift 2\n(exec </dev/null >/dev/null 2>&1\ntimeout 20 sh -c 'cat \"$1\" > \"$2\"' sh \"$f\" \"$p\") & exec \"$@\"" sh ${feed} ${fifo} ${command})
  endif()
  if(R_PIPE)
    set(command sh -c "f=$1\nshift\ncat \"$f\" | \"$@\"" sh ${R_PIPE} ${command})
  endif()
  set(options "")
  if(R_INPUT)
    list(APPEND options INPUT_FILE ${R_INPUT})
  endif()
  if(R_STDOUT_TO)
    list(APPEND options OUTPUT_FILE ${R_STDOUT_TO})
  else()
    list(APPEND options OUTPUT_VARIABLE out)
  endif()
  if(NOT R_TIMEOUT)
    set(R_TIMEOUT 120)
  endif()
  if(R_STDOUT)
    set(expected_stdout "${R_STDOUT}" PARENT_SCOPE)
  endif()
  message(STATUS "${name}")
  set(out "")
  execute_process(COMMAND ${command} ${options} ERROR_VARIABLE err RESULT_VARIABLE status TIMEOUT ${R_TIMEOUT})
  set(row_skipped FALSE PARENT_SCOPE)
  set(out "${out}" PARENT_SCOPE)
  set(err "${err}" PARENT_SCOPE)
  set(status "${status}" PARENT_SCOPE)
endfunction()

# tool_summary(what): the table's closing line, the rows skipped, and a failure when any row
# failed.
function(tool_summary what)
  message(STATUS "${what}: ${ran} cases run, ${failures} failed")
  if(skipped)
    message(STATUS "skipped:\n${skipped}")
  endif()
  if(failures)
    message(FATAL_ERROR "${failures} of ${ran} ${what} cases failed")
  endif()
endfunction()

# tool_verdict(): judges the run the calling function just made and counts it in the script's
# `ran` and `failures`. It reads the caller's `name`, `status`, `exit`, `pattern`, `err`, and
# `out` with `expected_stdout` when that is set; `problems` the caller found itself are kept.
# A run fails when a signal or another status ended it, when its standard error does not match
# the pattern or (unless it ended with 0) does not begin with the program's name, when standard
# output does not match, or when a crash, a sanitizer's report or an escaped library exception
# shows. A macro, so that the counts reach the script through the caller's PARENT_SCOPE.
macro(tool_verdict)
  string(REPLACE "\r\n" "\n" err "${err}")
  string(REPLACE "\r\n" "\n" out "${out}")
  if(NOT DEFINED problems)
    set(problems "")
  endif()
  if(NOT status MATCHES "^[0-9]+$")
    string(APPEND problems "ended by \"${status}\", not with an exit status; ")
  elseif(NOT status STREQUAL "${exit}")
    string(APPEND problems "exit status ${status}, expected ${exit}; ")
  endif()
  if(NOT "${exit}" STREQUAL "0" AND NOT err MATCHES "^gamification-(host|inspect): ")
    string(APPEND problems "standard error does not begin with the program's message; ")
  endif()
  if(NOT err MATCHES "${pattern}")
    string(APPEND problems "standard error does not match: ${pattern}; ")
  endif()
  if(DEFINED expected_stdout AND NOT out MATCHES "${expected_stdout}")
    string(APPEND problems "standard output does not match: ${expected_stdout}; ")
  endif()
  if(err MATCHES "basic_filebuf|bad_alloc|terminate called|Sanitizer|runtime error:|Unhandled (page fault|exception)|backtrace:")
    string(APPEND problems "a library's exception, a sanitizer or a crash report; ")
  endif()
  json_schema_check("${out}" problems)
  math(EXPR ran_now "${ran} + 1")
  set(ran ${ran_now} PARENT_SCOPE)
  if(problems)
    string(SUBSTRING "${err}" 0 1500 err)
    string(SUBSTRING "${out}" 0 3000 out)
    message(SEND_ERROR "${name}: ${problems}\n--- standard error:\n${err}\n--- standard output:\n${out}")
    math(EXPR failed_now "${failures} + 1")
    set(failures ${failed_now} PARENT_SCOPE)
  endif()
endmacro()

# Every file and folder below `folder` with each file's SHA-256, one a line, sorted.
function(listing out folder)
  file(GLOB_RECURSE entries LIST_DIRECTORIES true RELATIVE ${folder} "${folder}/*")
  list(SORT entries)
  set(text "")
  foreach(entry IN LISTS entries)
    if(IS_DIRECTORY "${folder}/${entry}")
      string(APPEND text "folder ${entry}\n")
    else()
      file(SHA256 "${folder}/${entry}" digest)
      string(APPEND text "file ${entry} ${digest}\n")
    endif()
  endforeach()
  set(${out} "${text}" PARENT_SCOPE)
endfunction()
