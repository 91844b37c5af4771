# gamification-inspect changes nothing on the machine it inspects. Where the module would start
# the installer (no state file), the tool says so and leaves the folder byte for byte as it was;
# with --run-installer it does what the module does; and a read-only copy of the example machine
# gives the same answers as the writable one, written nothing either.
#   cmake -DINSPECT=... -DPROVO=... -DEMULATOR=... -DSOURCE=... -DWORK=... -P read_only.cmake
# On Linux, run as root, the read-only runs are also made without privileges (setpriv), where the
# permission bits bind.

include(${SOURCE}/tests/host/tool_runs.cmake)
set(setup "drives/c/Program Files/Vantor/setup")
set(ran 0)
set(failures 0)

function(fail message)
  message(SEND_ERROR "${message}")
  math(EXPR failed_now "${failures} + 1")
  set(failures ${failed_now} PARENT_SCOPE)
endfunction()

# A copy of the example machine at `folder` with the stand-in installer in its setup folder, as
# the product's installation has it.
function(machine_copy folder)
  file(REMOVE_RECURSE ${folder})
  file(MAKE_DIRECTORY ${folder})
  file(COPY ${SOURCE}/examples/machine/ DESTINATION ${folder})
  file(COPY ${PROVO} DESTINATION "${folder}/${setup}")
  get_filename_component(built ${PROVO} NAME)
  if(NOT built STREQUAL "provo.exe")
    file(RENAME "${folder}/${setup}/${built}" "${folder}/${setup}/provo.exe")
  endif()
endfunction()

function(expect_unchanged name folder before)
  listing(after ${folder})
  if(NOT after STREQUAL before)
    fail("${name}: the machine folder changed\n--- before:\n${before}--- after:\n${after}")
  endif()
  set(failures ${failures} PARENT_SCOPE)
endfunction()

# run(name exit stderr-pattern stdout-pattern [UNPRIVILEGED] ARGS...): one run, judged as the
# other tool tables judge theirs; `out` is kept for the caller.
function(run name exit pattern expected_stdout)
  cmake_parse_arguments(R "UNPRIVILEGED" "" "ARGS" ${ARGN})
  if(expected_stdout STREQUAL "")
    unset(expected_stdout)
  endif()
  tool_command(command inspect ${R_ARGS})
  if(R_UNPRIVILEGED)
    set(command setpriv --reuid=65534 --regid=65534 --clear-groups ${command})
  endif()
  execute_process(COMMAND ${command} OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE status TIMEOUT 300)
  tool_verdict()
  string(REPLACE "\r\n" "\n" out "${out}")
  # tool_verdict has counted the run in the caller's scope already.
  set(out "${out}" PARENT_SCOPE)
endfunction()

# json_expect(name document "a.b=value" ...): members of a JSON answer, as JSON_EXPECT has them
# (ON/OFF for bools, null for null).
function(json_expect name document)
  foreach(expectation IN LISTS ARGN)
    string(REGEX MATCH "^([^=]+)=(.*)$" matched "${expectation}")
    string(REPLACE "." ";" path "${CMAKE_MATCH_1}")
    set(want "${CMAKE_MATCH_2}")
    string(JSON type ERROR_VARIABLE problem TYPE "${document}" ${path})
    if(type STREQUAL "NULL")
      set(got null)
    else()
      string(JSON got ERROR_VARIABLE problem GET "${document}" ${path})
    endif()
    if(problem OR NOT got STREQUAL want)
      fail("${name}: ${CMAKE_MATCH_1} is \"${got}\" ${problem}, expected \"${want}\"")
    endif()
  endforeach()
  set(failures ${failures} PARENT_SCOPE)
endfunction()

set(would_run "the state file is missing: the module would run the installer \"C:.Program Files.Vantor.setup.provo.exe\", wait for it to end and read the state file again; not run, nothing was written \\(--run-installer runs it\\)")
set(would_run_setup_info "the state file cannot be read: the module would run the installer \"C:.Program Files.Vantor.setup.provo.exe\", wait for it to end")

# (a) No state file: the module would run the installer; the tool says so and writes nothing.
set(missing ${WORK}/missing)
machine_copy(${missing})
file(REMOVE "${missing}/${setup}/setup.ini")
listing(before ${missing})
run(missing_state 1 "${would_run}" "installer +\"C:.Program Files.Vantor.setup.provo.exe\": not run: the state file cannot be read, so the module would start it once, wait for it to end and read the state file again \\(--run-installer does\\)\n"
    ARGS --machine ${missing} state)
run(missing_state_json 1 "${would_run}" "" ARGS --machine ${missing} --json state)
json_expect(missing_state_json "${out}" run_installer=OFF loaded=OFF installer.run=would_run installer.needed=ON
            installer.started=OFF installer.exit_code=null installer.start_error=null state_file.read=OFF
            state_file.error=2 "installer.path=C:\\Program Files\\Vantor\\setup\\provo.exe")
run(missing_setup_info 1 "${would_run_setup_info}" "  installer +not run: the module would start \"C:.Program Files.Vantor.setup.provo.exe\" once, wait for it to end and read the state file again \\(--run-installer does\\)\n"
    ARGS --machine ${missing} setup-info)
run(missing_setup_info_json 1 "${would_run_setup_info}" "" ARGS --json --machine ${missing} setup-info)
json_expect(missing_setup_info_json "${out}" run_installer=OFF collected=OFF report.state_loaded=OFF
            report.installer_run=would_run report.installer_needed=ON report.installer_started=OFF
            "report.installer_path=C:\\Program Files\\Vantor\\setup\\provo.exe")
# Checked on its own: the expectation holds a ";", which would split the list above.
string(JSON failure GET "${out}" failure)
if(NOT failure STREQUAL "the state file cannot be read; the module would run the installer once and read it again (not run: --run-installer runs it)")
  fail("missing_setup_info_json: failure is \"${failure}\"")
endif()
expect_unchanged(missing ${missing} "${before}")

# (b) --run-installer: what the module does. The stand-in writes setup.ini from what it knows and
# counts its start; the state then loads with the GUID it wrote.
run(run_installer_state 0 "^$" "" ARGS --machine ${missing} --json state --run-installer)
json_expect(run_installer_state "${out}" run_installer=ON loaded=ON installer.run=ran installer.needed=ON
            installer.started=ON installer.exit_code=0 state_file.read=ON guid.source=state_file
            guid.value=9b2e4f60-1c3d-4e5f-a607-18293a4b5c6d)
if(NOT EXISTS "${missing}/${setup}/setup.ini")
  fail("run_installer_state: no setup.ini was written")
endif()
file(STRINGS "${missing}/${setup}/provo.runs" runs)
if(NOT runs STREQUAL "run")
  fail("run_installer_state: the installer's starts were \"${runs}\", expected one")
endif()
# With the state file there now, nothing more is started, with the flag or without it.
run(run_installer_not_needed 0 "^$" "installer +\"[^\n]*provo.exe\": not run \\(the state file was readable\\)"
    ARGS --machine ${missing} --run-installer state)
set(second ${WORK}/missing_setup_info)
machine_copy(${second})
file(REMOVE "${second}/${setup}/setup.ini")
run(run_installer_setup_info 0 "^$" "" ARGS --run-installer --json --machine ${second} setup-info)
json_expect(run_installer_setup_info "${out}" run_installer=ON collected=ON report.state_loaded=ON
            report.installer_run=ran report.installer_needed=ON report.installer_started=ON
            fields.guid=9b2e4f60-1c3d-4e5f-a607-18293a4b5c6d
            "report.installer_path=C:\\Program Files\\Vantor\\setup\\provo.exe")
file(STRINGS "${second}/${setup}/provo.runs" runs)
if(NOT runs STREQUAL "run")
  fail("run_installer_setup_info: the installer's starts were \"${runs}\", expected one")
endif()
# The flag belongs to these two commands.
run(run_installer_not_fingerprint 2 "--run-installer is no option of fingerprint" "^$"
    ARGS --machine ${second} fingerprint --run-installer)

# (c) A read-only copy gives the same answers as a writable one and is left as it was.
set(writable ${WORK}/writable)
set(read_only ${WORK}/read_only)
machine_copy(${writable})
machine_copy(${read_only})
listing(before ${read_only})
execute_process(COMMAND chmod -R a-w ${read_only} RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  fail("chmod -R a-w ${read_only}: ${status}")
endif()
set(unprivileged "")
execute_process(COMMAND id -u OUTPUT_VARIABLE user OUTPUT_STRIP_TRAILING_WHITESPACE)
if(user STREQUAL "0" AND NOT EMULATOR)
  # Only where the unprivileged user can read the copy at all (every folder above it searchable).
  execute_process(COMMAND setpriv --reuid=65534 --regid=65534 --clear-groups test -r "${read_only}/registry.reg"
                  RESULT_VARIABLE no_access OUTPUT_QUIET ERROR_QUIET)
  if(no_access)
    message(STATUS "running as root, and the unprivileged user cannot reach ${read_only}: no unprivileged runs")
  else()
    set(unprivileged UNPRIVILEGED)
  endif()
endif()
foreach(command IN ITEMS "state" "--json;state" "setup-info" "--json;setup-info" "fingerprint;--explain"
                         "--json;fingerprint;--explain")
  string(REPLACE ";" "_" label "${command}")
  set(answers "")
  foreach(folder IN ITEMS ${writable} ${read_only})
    run(read_only_${label} 0 "^$" "" ARGS --machine ${folder} ${command})
    # The machine's own folder is the one thing the answers may differ in.
    if(out MATCHES "^[{]")
      string(JSON out ERROR_VARIABLE problem REMOVE "${out}" machine)
    else()
      string(REGEX REPLACE "^machine [^\n]*\n" "" out "${out}")
    endif()
    list(APPEND answers "${out}")
  endforeach()
  if(unprivileged)
    run(read_only_unprivileged_${label} 0 "^$" "" UNPRIVILEGED ARGS --machine ${read_only} ${command})
    if(out MATCHES "^[{]")
      string(JSON out ERROR_VARIABLE problem REMOVE "${out}" machine)
    else()
      string(REGEX REPLACE "^machine [^\n]*\n" "" out "${out}")
    endif()
    list(APPEND answers "${out}")
  endif()
  list(GET answers 0 first)
  foreach(answer IN LISTS answers)
    if(NOT answer STREQUAL first)
      fail("read_only_${label}: the read-only machine answers otherwise\n--- writable:\n${first}\n--- read-only:\n${answer}")
    endif()
  endforeach()
endforeach()
expect_unchanged(read_only ${read_only} "${before}")
# Removable again by the build's own clean-up.
execute_process(COMMAND chmod -R u+w ${read_only})

if(failures GREATER 0)
  message(FATAL_ERROR "${failures} of the read-only checks failed (${ran} runs)")
endif()
message(STATUS "${ran} runs: the tool changed nothing it was not told to")
