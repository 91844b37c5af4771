# Both programs on a machine folder that lies more than a thousand characters deep (on Windows as
# deep as MAX_PATH allows), whatever the depth of the checkout: their answers equal those on a
# shallow copy of the same machine, and a message about a file there names the file whole (a path
# cut short does not say which file failed).
#   cmake -DHOST=... -DINSPECT=... -DEMULATOR=... -DSOURCE=... -DWORK=... -P deep_folder.cmake
cmake_policy(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/tool_runs.cmake)


# Folders of 48 characters below WORK: 24 of them make 1,176 characters beyond it, more than any
# excerpt a message may cut to. Windows opens no path longer than 259 characters (MAX_PATH), so
# there the machines lie only as deep as their longest file allows, and the deepest folder serves
# the messages about files that are not there.
function(deep_path out_part levels)
  set(part "")
  foreach(level RANGE 1 ${levels})
    set(name "folder-${level}-of-a-machine-kept-very-deep-below")
    string(LENGTH "${name}" length)
    math(EXPR pad "48 - ${length}")
    string(REPEAT "x" ${pad} padding)
    string(APPEND part "/${name}${padding}")
  endforeach()
  set(${out_part} "${part}" PARENT_SCOPE)
endfunction()
set(levels 24)
if(EMULATOR)
  file(GLOB_RECURSE machine_files RELATIVE ${example} ${example}/*)
  set(longest 0)
  foreach(machine_file ${machine_files})
    string(LENGTH "${machine_file}" length)
    if(length GREATER longest)
      set(longest ${length})
    endif()
  endforeach()
  # "Z:" before WORK, "/machine/" or "/broken/" after the folders.
  string(LENGTH "Z:${WORK}/machine/" before)
  math(EXPR levels "(259 - ${before} - ${longest}) / 49")
  if(levels LESS 1)
    set(levels 0)
  endif()
endif()
if(levels GREATER 0)
  deep_path(deep_part ${levels})
else()
  set(deep_part "")
endif()
deep_path(deepest_part 24)
set(deep ${WORK}${deep_part})
set(deepest ${WORK}${deepest_part})
message(STATUS "machines ${levels} folders deep")
file(MAKE_DIRECTORY ${deep} ${deepest})
file(COPY ${example}/ DESTINATION ${WORK}/shallow)
file(COPY ${example}/ DESTINATION ${deep}/machine)
file(COPY ${example}/ DESTINATION ${deep}/broken)
file(REMOVE ${deep}/broken/registry.reg)
file(MAKE_DIRECTORY ${deep}/broken/registry.reg ${deep}/events-folder)

set(failures 0)

function(run_program out_var status_var err_var program)
  tool_command(command ${program} ${ARGN})
  execute_process(COMMAND ${command} OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE status TIMEOUT 300)
  string(REPLACE "\r\n" "\n" out "${out}")
  string(REPLACE "\r\n" "\n" err "${err}")
  set(${out_var} "${out}" PARENT_SCOPE)
  set(${status_var} "${status}" PARENT_SCOPE)
  set(${err_var} "${err}" PARENT_SCOPE)
endfunction()

function(fail text)
  message(SEND_ERROR "${text}")
  math(EXPR now "${failures} + 1")
  set(failures ${now} PARENT_SCOPE)
endfunction()

# The same answers on the deep machine as on the shallow one.
set(events ${SOURCE}/examples/events.jsonl)
foreach(case "host|translate|--hits-only|${events}" "host|translate|${events}" "inspect|--json|state"
             "inspect|setup-info" "inspect|fingerprint|--explain")
  string(REPLACE "|" ";" words "${case}")
  list(POP_FRONT words program)
  message(STATUS "${program} ${words}")
  run_program(shallow_out shallow_status shallow_err ${program} --machine ${WORK}/shallow ${words})
  run_program(deep_out deep_status deep_err ${program} --machine ${deep}/machine ${words})
  if(NOT shallow_status STREQUAL "0" OR NOT deep_status STREQUAL "0")
    fail("${program} ${words}: exit status ${shallow_status} shallow, ${deep_status} deep\n${deep_err}")
  elseif(shallow_out STREQUAL "")
    fail("${program} ${words}: no answer")
  endif()
  # The one place the answers differ: where the machine lies.
  foreach(answer shallow_out deep_out)
    string(REGEX REPLACE "\"folder\": \"[^\n]*\"" "\"folder\": MACHINE" ${answer} "${${answer}}")
    string(REGEX REPLACE "(^|\n)machine +\"[^\n]*\"" "\\1machine MACHINE" ${answer} "${${answer}}")
  endforeach()
  if(NOT shallow_out STREQUAL deep_out)
    fail("${program} ${words}: the deep machine answers otherwise\n--- shallow:\n${shallow_out}\n--- deep:\n${deep_out}")
  endif()
endforeach()

# Messages name the whole file. The programs may show the folder in their own system's form
# (Wine's "Z:\..."), so only the separators are left open, over all of the deep part.
string(REPLACE "/" "[/\\\\]" deep_pattern "${deep_part}")
string(REPLACE "/" "[/\\\\]" deepest_pattern "${deepest_part}")
foreach(case
    "host|1|${deep_pattern}[/\\\\]broken[/\\\\]registry\\.reg: cannot be read|--machine|${deep}/broken|info"
    "inspect|1|${deep_pattern}[/\\\\]broken[/\\\\]registry\\.reg: cannot be read|--machine|${deep}/broken|state"
    "host|1|cannot read \"[^\n]*${deep_pattern}[/\\\\]events-folder\": it is a folder|--machine|${deep}/machine|translate|${deep}/events-folder"
    "host|1|cannot read \"[^\n]*${deepest_pattern}[/\\\\]missing\\.jsonl\"|--machine|${deep}/machine|translate|${deepest}/missing.jsonl"
    "inspect|1|cannot read \"[^\n]*${deepest_pattern}[/\\\\]missing\\.bin\"|smbios|${deepest}/missing.bin")
  string(REPLACE "|" ";" words "${case}")
  list(POP_FRONT words program expected pattern)
  message(STATUS "${program} ${words}")
  run_program(out status err ${program} ${words})
  if(NOT status STREQUAL expected)
    fail("${program} ${words}: exit status ${status}, expected ${expected}\n${err}")
  elseif(NOT err MATCHES "${pattern}")
    fail("${program} ${words}: the message does not name the whole file:\n${err}")
  endif()
endforeach()

if(failures GREATER 0)
  message(FATAL_ERROR "${failures} of the deep-folder checks failed")
endif()
