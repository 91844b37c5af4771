# An empty program folder in Wine's real registry (and no setup folder), with an installer and a
# state file planted in the current folder, as "setup\provo.exe" and "setup\setup.ini": the
# module must take the installation as not found, read neither and start neither, and
# gamification-inspect must say the same. Run in a Wine prefix of its own.
#
#   WINE_RUN   the build's wine-run;  PREFIX  the prefix to make (removed first)
#   BIN        the win32 bin folder;  EVENTS  events with hits;  WORK  a scratch folder
cmake_policy(VERSION 3.25)

set(ENV{GAMIFICATION_WINE_PREFIX} ${PREFIX})
unset(ENV{GAMIFICATION_MACHINE})
unset(ENV{EVENT_MANAGER_ZORBEL_VARIANT})

if(EXISTS ${PREFIX})
  execute_process(COMMAND env WINEPREFIX=${PREFIX} wineserver -k OUTPUT_QUIET ERROR_QUIET)
  file(REMOVE_RECURSE ${PREFIX} ${PREFIX}.lock)
endif()
file(REMOVE_RECURSE ${WORK})
set(current ${WORK}/current)
set(planted ${current}/setup)
file(MAKE_DIRECTORY ${planted})

# The product's keys as the fault had them: the program folder empty, so that the setup folder
# became the relative "setup".
set(registry_file ${WORK}/registry.reg)
file(WRITE ${registry_file} "Windows Registry Editor Version 5.00\n\n"
  "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Wow6432Node\\VANTOR Software\\Vantor]\n"
  "\"ProgramFolder\"=\"\"\n"
  "\"DataFolder\"=\"C:\\\\ProgramData\\\\VANTOR Software\\\\Vantor\"\n\n"
  "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Wow6432Node\\VANTOR Software\\Vantor\\Volatile]\n"
  "\"RunningVersion\"=dword:0a040001\n")
string(REPLACE "/" "\\" windows_registry_file "Z:${registry_file}")
# A file, not a pipe, for the services the prefix's first program starts (wine_installation.cmake).
execute_process(COMMAND ${WINE_RUN} reg import ${windows_registry_file} /reg:64
                OUTPUT_FILE ${WORK}/reg_import.log ERROR_FILE ${WORK}/reg_import.log RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  file(READ ${WORK}/reg_import.log log)
  message(FATAL_ERROR "reg import: exit status ${status}\n${log}")
endif()

# The planted installation: a state file with a GUID of its own, and the stand-in installer, which
# records every start in provo.runs beside it and would write the state file from provo-state.ini.
set(planted_guid "0badf00d-1111-4222-8333-444455556666")
file(WRITE ${planted}/setup.ini "[Common]\r\nGUID=${planted_guid}\r\nEdition=3\r\n")
file(WRITE ${planted}/provo-state.ini "[Common]\r\nGUID=${planted_guid}\r\nEdition=3\r\n")
file(WRITE ${planted}/Stats.ini "[Common]\r\nMID=planted\r\n")
file(COPY ${BIN}/provo.exe DESTINATION ${planted})

set(problems "")
# run(NAME name EXIT status [STDOUT_MATCHES re] [STDERR_MATCHES re] [STDOUT_EXCLUDES text] COMMAND ...)
function(run)
  cmake_parse_arguments(R "" "NAME;EXIT;STDOUT_MATCHES;STDERR_MATCHES;STDOUT_EXCLUDES" "COMMAND" ${ARGN})
  execute_process(COMMAND ${WINE_RUN} ${R_COMMAND} WORKING_DIRECTORY ${current}
                  OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE status TIMEOUT 120)
  string(REPLACE "\r\n" "\n" out "${out}")
  string(REPLACE "\r\n" "\n" err "${err}")
  set(found "")
  if(NOT status STREQUAL "${R_EXIT}")
    string(APPEND found "exit status ${status}, expected ${R_EXIT}; ")
  endif()
  if(R_STDOUT_MATCHES AND NOT out MATCHES "${R_STDOUT_MATCHES}")
    string(APPEND found "standard output does not match ${R_STDOUT_MATCHES}; ")
  endif()
  if(R_STDERR_MATCHES AND NOT err MATCHES "${R_STDERR_MATCHES}")
    string(APPEND found "standard error does not match ${R_STDERR_MATCHES}; ")
  endif()
  if(R_STDOUT_EXCLUDES)
    string(FIND "${out}" "${R_STDOUT_EXCLUDES}" at)
    if(NOT at EQUAL -1)
      string(APPEND found "standard output holds ${R_STDOUT_EXCLUDES}; ")
    endif()
  endif()
  if(found)
    set(problems "${problems}${R_NAME}: ${found}\n--- standard output:\n${out}--- standard error:\n${err}\n" PARENT_SCOPE)
  endif()
endfunction()

# With the planted state file: it is not read, so its GUID goes nowhere.
run(NAME "host with a planted state file" EXIT 1 COMMAND ${BIN}/gamification-host.exe translate --hits-only ${EVENTS}
    STDERR_MATCHES "CreateGaTranslator failed: \"Getting of Setup Info failed.\"" STDOUT_EXCLUDES ${planted_guid})
run(NAME "inspect with a planted state file" EXIT 1 COMMAND ${BIN}/gamification-inspect.exe state
    STDOUT_MATCHES "installation +not found in the registry" STDOUT_EXCLUDES ${planted_guid})
# Without it: the planted installer would be what makes one; it is not started.
file(REMOVE ${planted}/setup.ini)
run(NAME "host with a planted installer" EXIT 1 COMMAND ${BIN}/gamification-host.exe translate --hits-only ${EVENTS}
    STDERR_MATCHES "CreateGaTranslator failed: \"Getting of Setup Info failed.\"")
run(NAME "inspect with a planted installer" EXIT 1 COMMAND ${BIN}/gamification-inspect.exe state
    STDOUT_MATCHES "installation +not found in the registry")
foreach(made IN ITEMS provo.runs setup.ini)
  if(EXISTS ${planted}/${made})
    string(APPEND problems "the planted installer ran: ${made} was made in the current folder's setup folder\n")
  endif()
endforeach()
if(problems)
  message(FATAL_ERROR "${problems}")
endif()
message(STATUS "neither the planted state file nor the planted installer was used")
