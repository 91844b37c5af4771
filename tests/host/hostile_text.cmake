# Both programs on text from the outside that is not what the code expects: machine folders whose
# path, or a name below whose drives, is no UTF-8 text or holds a double quote; registry files
# with a byte-order mark in a line or a key name longer than Windows allows; a state file with a
# broken character next to a whole one. Each row names its exit status and a pattern for
# standard error (and, where it matters, standard output), natively and under Wine. Fixtures are
# made in WORK at run time from the example machine (SOURCE/examples).
#   cmake -DHOST=... -DINSPECT=... -DPROVO=... -DEMULATOR=... -DSOURCE=... -DWORK=... -P hostile_text.cmake
cmake_policy(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/tool_runs.cmake)

set(events ${SOURCE}/examples/events.jsonl)
set(setup "drives/c/Program Files/Vantor/setup")

# Writes bytes given as printf's octal escapes, which CMake strings cannot all carry.
function(write_bytes file escapes)
  execute_process(COMMAND printf "${escapes}" OUTPUT_FILE "${file}" COMMAND_ERROR_IS_FATAL ANY)
endfunction()

# A copy of the example machine at `folder` (a path that CMake may not spell, made by the shell).
function(copy_machine folder)
  execute_process(COMMAND sh -c "mkdir -p \"$1\" && cp -R \"$2\"/. \"$1\"" sh "${folder}" ${example}
                  COMMAND_ERROR_IS_FATAL ANY)
endfunction()

# run(name program exit stderr-regex [options of tool_run] ARGS ...): one row.
function(run name program exit pattern)
  tool_run(${program} ${ARGN})
  if(row_skipped)
    return(PROPAGATE skipped)
  endif()
  tool_verdict()
endfunction()

# Every program that reads the machine says the same of it: info, translate, and the support
# tool's state.
function(run_all name exit pattern)
  run(${name}_info host ${exit} "${pattern}" ${ARGN} info)
  run(${name}_translate host ${exit} "${pattern}" ${ARGN} translate ${events})
  run(${name}_state inspect ${exit} "${pattern}" ${ARGN} state)
  set(ran ${ran} PARENT_SCOPE)
  set(failures ${failures} PARENT_SCOPE)
endfunction()

# A machine folder below a folder whose name is the byte FF, and a file named FF in the drives.
# Linux names are bytes; under Wine such a name reaches the program as other text, and the folder
# is none it can find.
set(odd_folder ${WORK}/odd)
execute_process(COMMAND printf "${odd_folder}/\\377/machine" OUTPUT_VARIABLE odd_machine)
copy_machine("${odd_machine}")
set(odd_name ${WORK}/odd_name)
copy_machine(${odd_name})
execute_process(COMMAND sh -c "printf x > \"$1/$(printf '\\377')\"" sh "${odd_name}/${setup}" COMMAND_ERROR_IS_FATAL ANY)
if(posix)
  run_all(folder_not_text 1 "^gamification-(host|inspect): machine: [^\n]*/odd/<byte 0xFF>/machine: is not UTF-8 text, which no Windows path of the machine can name\n"
          ARGS --machine ${odd_machine})
  run_all(name_not_text 1 "^gamification-(host|inspect): machine: [^\n]*/odd_name/drives/c/Program Files/Vantor/setup/<byte 0xFF>: is not UTF-8 text"
          ARGS --machine ${odd_name})
else()
  run_all(folder_not_text 1 "^gamification-(host|inspect): machine: [^\n]*: is not a machine folder\n" ARGS --machine ${odd_machine})
  # Wine shows the name as another character, which Windows paths can name: an ordinary machine.
  run_all(name_not_text 0 "^$" ARGS --machine ${odd_name})
endif()

# A machine folder whose path holds a double quote, without its state file, so that the
# installer would run. A program started there by a command line would get its path cut at the
# quote, in a folder of the same name without it: that folder must stay empty.
set(quoted ${WORK}/q\"m)
copy_machine(${quoted})
file(REMOVE "${quoted}/${setup}/setup.ini")
get_filename_component(provo_name ${PROVO} NAME)
file(COPY_FILE ${PROVO} "${quoted}/${setup}/${provo_name}")
set(cut ${WORK}/qm/drives/c)
file(MAKE_DIRECTORY ${cut})
run_all(folder_with_quote 1 "^gamification-(host|inspect): machine: [^\n]*[/\\\\]q\"m: holds a double quote, which no Windows path can hold"
        ARGS --machine ${quoted})
file(GLOB_RECURSE written LIST_DIRECTORIES false "${WORK}/qm/*")
if(written)
  message(SEND_ERROR "folder_with_quote: a program of the machine wrote outside it: ${written}")
  math(EXPR failures "${failures} + 1")
endif()
if(EXISTS "${quoted}/${setup}/setup.ini" OR EXISTS "${quoted}/${setup}/provo.runs")
  message(SEND_ERROR "folder_with_quote: the installer ran on a refused machine")
  math(EXPR failures "${failures} + 1")
endif()

# Registry files: a byte-order mark in front of a key line is shown by name, not echoed (which
# would read like the valid line); a key name of 256 characters is refused with its line.
file(READ ${example}/registry.reg registry)
set(bom_registry ${WORK}/bom_registry)
copy_machine(${bom_registry})
write_bytes(${bom_registry}/registry.reg "Windows Registry Editor Version 5.00\\n\\n\\357\\273\\277[HKEY_LOCAL_MACHINE\\\\SOFTWARE\\\\A]\\n")
run_all(registry_mark 1 "registry\\.reg:3: expected a key line \"\\[\\.\\.\\.\\]\", a value line or a comment, found \"<U\\+FEFF>\\[HKEY_LOCAL_MACHINE\\\\SOFTWARE\\\\A\\]\"\n"
        ARGS --machine ${bom_registry})
string(REPEAT "k" 256 long_name)
set(long_key ${WORK}/long_key)
copy_machine(${long_key})
file(WRITE ${long_key}/registry.reg "Windows Registry Editor Version 5.00\n\n; a name too long\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\${long_name}]\n")
run_all(registry_long_key_name 1 "registry\\.reg:4: a key name longer than 255 characters: \"k+\\.\\.\\.\" \\(256\\)\n"
        ARGS --machine ${long_key})

# A state file whose installer cookie holds a lead byte that cannot take the whole "ç" after it:
# the lead is one U+FFFD and the "ç" stays, as the system converts the whole text.
set(broken_cookie ${WORK}/broken_cookie)
copy_machine(${broken_cookie})
file(READ "${example}/${setup}/setup.ini" state)
string(REPLACE "Cookie=example" "Cookie=a\\364\\303\\247b" state "${state}")
string(REPLACE "%" "%%" state "${state}")
write_bytes("${broken_cookie}/${setup}/setup.ini" "${state}")
run(state_broken_character host 0 "^$" STDOUT "aiid=a%EF%BF%BD%C3%A7b&"
    ARGS --machine ${broken_cookie} translate --hits-only ${events})

tool_summary("hostile-text")
