# No file of a machine folder is executed: the machine's installer runs as the build's own
# stand-in, in the machine's setup folder. Each machine holds, under the installer's names
# ("provo.exe", and "provo" as the Linux build is named), a shell script that would leave a
# marker in WORK; the state file is missing, so that the module starts the installer. Natively
# and under Wine, with the same expectations.
#   cmake -DHOST=... -DINSPECT=... -DEMULATOR=... -DSOURCE=... -DWORK=... -P machine_programs.cmake
cmake_policy(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/tool_runs.cmake)

set(events ${SOURCE}/examples/events.jsonl)
set(setup "drives/c/Program Files/Vantor/setup")
set(marker ${WORK}/a-machine-file-ran)

# run(name program exit stderr-regex [options of tool_run] ARGS ...): one row.
function(run name program exit pattern)
  tool_run(${program} ${ARGN})
  if(row_skipped)
    return(PROPAGATE skipped)
  endif()
  tool_verdict()
endfunction()

# The example machine at `folder`, its state file removed and, under `names`, the script.
function(machine folder)
  file(COPY ${example}/ DESTINATION ${folder})
  file(REMOVE "${folder}/${setup}/setup.ini")
  foreach(name IN LISTS ARGN)
    file(WRITE "${folder}/${setup}/${name}" "#!/bin/sh\ntouch '${marker}'\n")
    file(CHMOD "${folder}/${setup}/${name}" PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
  endforeach()
endfunction()

# Under either name the installer is there, and the stand-in runs in its place: it counts its
# run beside it and writes the state file from provo-state.ini (the example's "write" variant).
foreach(name IN ITEMS provo.exe provo)
  set(folder ${WORK}/script_${name})
  machine(${folder} ${name})
  run(script_${name}_host host 0 "^$" ARGS --machine ${folder} translate --hits-only ${events})
  if(EXISTS ${marker})
    fail("script_${name}: the machine's ${name} was executed")
    file(REMOVE ${marker})
  endif()
  file(STRINGS "${folder}/${setup}/provo.runs" runs)
  if(NOT runs STREQUAL "run")
    fail("script_${name}: the stand-in installer's runs are \"${runs}\", not one run")
  endif()
  file(READ "${folder}/${setup}/provo-state.ini" known)
  file(READ "${folder}/${setup}/setup.ini" written)
  if(NOT written STREQUAL known)
    fail("script_${name}: the state file is not the one the stand-in writes")
  endif()
endforeach()

# The support tool's run of the installer is the same stand-in.
set(folder ${WORK}/script_inspect)
machine(${folder} provo.exe)
run(script_inspect inspect 0 "^$" STDOUT "installer +\"C:.Program Files.Vantor.setup.provo.exe\": run once, exit code 0"
    ARGS --machine ${folder} state --run-installer)
if(EXISTS ${marker})
  fail("script_inspect: the machine's provo.exe was executed")
endif()

# No installer in the machine: not started, as Windows answers for a missing file (2).
set(folder ${WORK}/no_installer)
machine(${folder})
run(no_installer_host host 1 "CreateGaTranslator failed: \"Getting of Setup Info failed.\""
    ARGS --machine ${folder} translate --hits-only ${events})
run(no_installer_inspect inspect 1 "the installation state did not load"
    STDOUT "installer +\"C:.Program Files.Vantor.setup.provo.exe\": could not be started \\(error 2 ERROR_FILE_NOT_FOUND"
    ARGS --machine ${folder} state --run-installer)
if(EXISTS "${folder}/${setup}/provo.runs" OR EXISTS "${folder}/${setup}/setup.ini")
  fail("no_installer: an installer ran")
endif()

tool_summary("machine-program")
