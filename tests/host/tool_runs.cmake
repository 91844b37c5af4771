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
