# capture DIR, then --machine DIR: a capture of each machine below, replayed, gives the same
# hits, setup-info, state and fingerprint --explain (the JSON answers whole, but for the
# "machine" member that names the folder) as the machine it was taken from, with the same exit
# statuses; the machine captured is left byte for byte as it was, and the installer is not run.
# Then the folders a capture refuses to write into.
#   cmake -DHOST=... -DINSPECT=... -DPROVO=... -DEMULATOR=... -DSOURCE=... -DWORK=... -P capture_replay.cmake

cmake_policy(VERSION 3.25)
include(${SOURCE}/tests/host/tool_runs.cmake)
set(setup "drives/c/Program Files/Vantor/setup")
set(events ${SOURCE}/examples/events.jsonl)
set(ran 0)
set(failures 0)

# answer(OUT STATUS program ARGS...): standard output (the "machine" member of a JSON answer
# removed, and a random GUID) and exit status of one run.
function(answer out status_out program)
  tool_command(command ${program} ${ARGN})
  execute_process(COMMAND ${command} OUTPUT_VARIABLE text ERROR_VARIABLE err RESULT_VARIABLE status TIMEOUT 300)
  string(REPLACE "\r\n" "\n" text "${text}")
  if(text MATCHES "^{")
    string(JSON text ERROR_VARIABLE missing REMOVE "${text}" machine)
    # The host and the support tool of other builds may replay a capture.
    string(JSON text ERROR_VARIABLE missing REMOVE "${text}" tool)
    # A GUID made at random for want of a state file is new on every run.
    string(JSON source ERROR_VARIABLE missing GET "${text}" guid source)
    if(source MATCHES "^random")
      string(JSON text REMOVE "${text}" guid value)
      string(JSON text REMOVE "${text}" guid created)
    endif()
  endif()
  set(${out} "${text}" PARENT_SCOPE)
  set(${status_out} "${status}" PARENT_SCOPE)
endfunction()

# run(name exit stderr-pattern stdout-pattern ARGS...): one run of the support tool, judged as the
# other tool tables judge theirs (an empty stdout-pattern checks nothing of standard output).
function(run name exit pattern expected_stdout)
  if(expected_stdout STREQUAL "")
    unset(expected_stdout)
  endif()
  tool_command(command inspect ${ARGN})
  execute_process(COMMAND ${command} OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE status TIMEOUT 300)
  tool_verdict()
  set(out "${out}" PARENT_SCOPE)
endfunction()

# host_run(name exit stderr-pattern ARGS...): one run of the host, judged likewise.
function(host_run name exit pattern)
  tool_command(command host ${ARGN})
  execute_process(COMMAND ${command} OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE status TIMEOUT 300)
  tool_verdict()
endfunction()

# The machines, each a copy of the example machine changed by one of the steps below.
function(make_machine name)
  set(folder ${WORK}/${name})
  file(MAKE_DIRECTORY ${folder})
  file(COPY ${example}/ DESTINATION ${folder})
  if(name STREQUAL "no_state_file")
    # The module would run the installer; the capture must not.
    file(REMOVE "${folder}/${setup}/setup.ini")
    file(COPY ${PROVO} DESTINATION "${folder}/${setup}")
    get_filename_component(built ${PROVO} NAME)
    if(NOT built STREQUAL "provo.exe")
      file(RENAME "${folder}/${setup}/${built}" "${folder}/${setup}/provo.exe")
    endif()
  elseif(name STREQUAL "not_administrator")
    # The disk opens that ask for rights are refused (5), the plain one succeeds.
    file(READ ${folder}/system.txt system)
    string(REPLACE "Administrator=yes" "Administrator=no" system "${system}")
    file(WRITE ${folder}/system.txt "${system}")
  elseif(name STREQUAL "device_errors")
    # A storage query that fails, a SCSI port that does not open, a volume without its number.
    file(WRITE ${folder}/devices/PhysicalDrive0/2D1400.error "50\n")
    file(WRITE ${folder}/devices/Scsi0/open.error "21\n")
    file(WRITE "${folder}/devices/Volume{7c1a5f02-3b2e-4d6f-9a80-1c2d3e4f5a6b}/2D1080.error" "1117\n")
  elseif(name STREQUAL "windows_xp_identity_driver")
    # Windows XP without physical memory; the identity driver is installed but its probe fails.
    file(READ ${folder}/system.txt system)
    string(REPLACE "10.0.19045" "5.1.2600" system "${system}")
    file(WRITE ${folder}/system.txt "${system}")
    file(WRITE ${folder}/identity-driver/service.txt "Service=installed\nStart=1056\nProbe=31\n")
  elseif(name STREQUAL "disk_1000")
    # The system disk numbered past three digits.
    file(READ ${folder}/system.txt system)
    string(REPLACE "SystemDisk=0" "SystemDisk=1000" system "${system}")
    file(WRITE ${folder}/system.txt "${system}")
    file(RENAME ${folder}/disks/0 ${folder}/disks/1000)
  elseif(name STREQUAL "settings_not_a_number")
    # The settings library answers 13 for the language, then 1168 (no such property).
    file(WRITE ${folder}/settings.txt "vantorcfg://vantor5/Languages/Engine=German\n")
  elseif(name STREQUAL "settings_without_property")
    file(WRITE ${folder}/settings.txt "; no language\n")
  elseif(name STREQUAL "windows_2000")
    # No GetSystemFirmwareTable at all, no disks, no settings store, no reboot marker.
    file(WRITE ${folder}/system.txt "WindowsVersion=5.0.2195\nAdministrator=yes\n")
    file(REMOVE_RECURSE ${folder}/disks)
    file(REMOVE ${folder}/settings.txt "${folder}/${setup}/FwReboot.txt")
  endif()
endfunction()

# Under Wine, where every run costs seconds, the example and the machine without a state file
# (the Windows processes port withholding the installer); the other machines differ only in
# what the emulated machine answers, which is the same code on both systems.
set(names example no_state_file)
if(posix)
  list(APPEND names not_administrator device_errors windows_xp_identity_driver windows_2000 disk_1000
       settings_not_a_number settings_without_property)
endif()
foreach(name IN LISTS names)
  make_machine(${name})
  set(machine ${WORK}/${name})
  set(capture ${WORK}/${name}.capture)
  listing(before ${machine})

  run("${name}: capture" 0 "^$" "^captured into " --machine ${machine} capture ${capture})
  # The closing lines name what of the machine the capture holds, and only that.
  set(holds "")
  if(name STREQUAL "example")
    set(holds "  its disk serial numbers\n  its firmware's serial numbers and UUID\n  its registry's installation GUIDs\n  the installation's files\n$")
  elseif(name STREQUAL "windows_2000")
    set(holds "  its registry's installation GUIDs\n  the installation's files\n$")
  endif()
  if(holds AND NOT out MATCHES "The capture identifies this machine \\(docs/inspect.md, \"capture\"\\); it holds\n${holds}")
    fail("${name}: the capture's closing lines do not name what it holds:\n${out}")
  endif()
  listing(after ${machine})
  if(NOT after STREQUAL before)
    fail("${name}: the capture changed the machine\n--- before:\n${before}--- after:\n${after}")
  endif()

  set(runs "inspect|--json|setup-info" "inspect|--json|state" "inspect|--json|fingerprint|--explain")
  # The module runs the installer where the state file is missing, and the capture holds no
  # installer: there only the tool, which runs none, is compared.
  if(NOT name STREQUAL "no_state_file")
    list(APPEND runs "host|translate|--hits-only|${events}")
  endif()
  foreach(run IN LISTS runs)
    string(REPLACE "|" ";" run "${run}")
    list(POP_FRONT run program)
    answer(original original_status ${program} --machine ${machine} ${run})
    answer(replayed replayed_status ${program} --machine ${capture} ${run})
    math(EXPR ran "${ran} + 1")
    if(original STREQUAL "")
      fail("${name}: ${program} ${run} answered nothing (exit status ${original_status})")
    elseif(NOT original STREQUAL replayed OR NOT original_status STREQUAL replayed_status)
      fail("${name}: ${program} ${run} differs on the capture\n--- machine (${original_status}):\n${original}\n--- capture (${replayed_status}):\n${replayed}")
    endif()
  endforeach()
  listing(after ${machine})
  if(NOT after STREQUAL before)
    fail("${name}: the replay changed the machine\n--- before:\n${before}--- after:\n${after}")
  endif()
endforeach()

# The example's capture holds what the module reads and nothing else: not the installer's own
# files, not the variables nor the registry key it does not use (the shell answers the common
# application data folder); the files it read, byte for byte.
set(captured ${WORK}/example.capture)
file(GLOB_RECURSE held LIST_DIRECTORIES false RELATIVE ${captured} "${captured}/*")
list(SORT held)
string(REPLACE ";" "\n" held "${held}")
set(expected_files [[
capture.record
devices/PhysicalDrive0/74080.bin
disks/0/descriptor.bin
disks/0/identify.bin
drives/c/Program Files/Vantor/defs/vtxdefs.ini
drives/c/Program Files/Vantor/setup/FwReboot.txt
drives/c/Program Files/Vantor/setup/Stats.ini
drives/c/Program Files/Vantor/setup/servers.def
drives/c/Program Files/Vantor/setup/setup.ini
environment.txt
firmware/smbios.bin
registry.reg
settings.txt
system.txt]])
if(NOT held STREQUAL expected_files)
  fail("example: the capture holds\n${held}\nexpected\n${expected_files}")
endif()
file(READ ${captured}/environment.txt environment)
if(NOT environment STREQUAL "ProgramData=C:\\ProgramData\n")
  fail("example: the capture's environment.txt holds\n${environment}")
endif()
file(READ ${captured}/settings.txt settings)
if(NOT settings STREQUAL "vantorcfg://vantor5/Languages/Engine=1031\n")
  fail("example: the capture's settings.txt holds\n${settings}")
endif()
file(READ ${captured}/registry.reg registry HEX)
# "Shell Folders" in UTF-16: the key is read only when the shell gives no folder.
if(registry MATCHES "5300680065006c006c00200046006f006c006400650072007300")
  fail("example: the capture's registry.reg holds the Shell Folders key")
endif()
foreach(copied "${setup}/setup.ini" "${setup}/Stats.ini" disks/0/identify.bin firmware/smbios.bin)
  file(SHA256 "${example}/${copied}" original)
  file(SHA256 "${captured}/${copied}" copy)
  if(NOT copy STREQUAL original)
    fail("example: ${copied} differs from the machine's")
  endif()
endforeach()

# What the captures hold where the machines differ from the example.
if(posix)
  file(READ ${WORK}/not_administrator.capture/system.txt system)
  if(NOT system MATCHES "Administrator=no")
    fail("not_administrator: the capture's system.txt does not say so:\n${system}")
  endif()
  file(READ ${WORK}/device_errors.capture/devices/Scsi0/open.error scsi_error)
  if(NOT scsi_error STREQUAL "21\n")
    fail("device_errors: devices/Scsi0/open.error holds \"${scsi_error}\"")
  endif()
endif()
# A capture of this Linux system replays to the fingerprint the port reads, each disk reader
# answering as it did (only the system disk lookup differs: the port has no system directory, the
# capture the default one, as its note says).
if(posix)
  file(REMOVE_RECURSE ${WORK}/this_system.capture)
  run("this system: capture" 0 "^$" "^captured into " capture ${WORK}/this_system.capture)
  answer(original original_status inspect --json fingerprint)
  answer(replayed replayed_status inspect --machine ${WORK}/this_system.capture --json fingerprint)
  string(JSON fingerprint ERROR_VARIABLE missing GET "${original}" fingerprint)
  math(EXPR ran "${ran} + 1")
  if(NOT fingerprint MATCHES "^[0-9A-F]+$" OR NOT original STREQUAL replayed
     OR NOT original_status STREQUAL replayed_status)
    fail("this system: the capture's fingerprint differs\n--- system (${original_status}):\n${original}\n--- capture (${replayed_status}):\n${replayed}")
  endif()
  answer(original original_status inspect --json fingerprint --explain)
  answer(replayed replayed_status inspect --machine ${WORK}/this_system.capture --json fingerprint --explain)
  string(JSON original_readers ERROR_VARIABLE missing GET "${original}" explanation disk_readers)
  string(JSON replayed_readers ERROR_VARIABLE missing GET "${replayed}" explanation disk_readers)
  math(EXPR ran "${ran} + 1")
  if(original_readers STREQUAL "" OR NOT original_readers STREQUAL replayed_readers)
    fail("this system: the capture's disk readers differ\n--- system:\n${original_readers}\n--- capture:\n${replayed_readers}")
  endif()
endif()
if(EXISTS "${WORK}/no_state_file.capture/${setup}/setup.ini" OR EXISTS "${WORK}/no_state_file.capture/${setup}/provo.exe")
  fail("no_state_file: the capture holds a state file or the installer")
endif()

# The capture keeps a record of its files, which replay checks first: a capture changed, cut
# short, missing a file or holding one more, or still marked unfinished, is refused by both
# programs, naming the file.
function(tampered name)
  set(folder ${WORK}/tampered_${name})
  file(REMOVE_RECURSE ${folder})
  file(COPY ${captured}/ DESTINATION ${folder})
  set(folder ${folder} PARENT_SCOPE)
endfunction()
set(tamperings
  "changed|setup.ini: differs from what the capture wrote \\(SHA-256 [0-9a-f]+, recorded [0-9a-f]+\\): the capture was changed"
  "cut|Stats.ini: holds 0 bytes, the capture wrote [0-9]+: the capture is cut short or was changed"
  "missing|registry.reg: is missing, though the capture's record lists it: the capture is incomplete"
  "extra|extra.txt: is not in the capture's record \\(capture.record\\): the capture was changed"
  "unfinished|capture.unfinished: marks an unfinished capture"
  "record|capture.record:5: is no line of a capture record")
if(posix)
  list(APPEND tamperings "link|setup.ini: is a link, which no capture holds")
endif()
foreach(row IN LISTS tamperings)
  string(REPLACE "|" ";" fields "${row}")
  list(GET fields 0 how)
  list(GET fields 1 pattern)
  tampered(${how})
  if(how STREQUAL "changed")
    file(READ "${folder}/${setup}/setup.ini" text)
    string(REPLACE "Cookie=example" "Cookie=exampl3" text "${text}")
    file(WRITE "${folder}/${setup}/setup.ini" "${text}")
  elseif(how STREQUAL "cut")
    file(WRITE "${folder}/${setup}/Stats.ini" "")
  elseif(how STREQUAL "missing")
    file(REMOVE ${folder}/registry.reg)
  elseif(how STREQUAL "extra")
    file(WRITE ${folder}/extra.txt "extra\n")
  elseif(how STREQUAL "unfinished")
    file(WRITE ${folder}/capture.unfinished "")
  elseif(how STREQUAL "record")
    file(READ ${folder}/capture.record text)
    string(REPLACE "\nfolder " "\nfolded " text "${text}")
    file(WRITE ${folder}/capture.record "${text}")
  elseif(how STREQUAL "link")
    file(RENAME "${folder}/${setup}/setup.ini" ${folder}/../tampered_setup.ini)
    file(CREATE_LINK ${folder}/../tampered_setup.ini "${folder}/${setup}/setup.ini" SYMBOLIC)
  endif()
  run("replay of a capture ${how}: inspect" 1 "${pattern}" "^$" --machine ${folder} state)
  host_run("replay of a capture ${how}: host" 1 "${pattern}" --machine ${folder} info)
endforeach()

if(posix)
  # A file the capture cannot copy (a statistics file larger than a machine file may be) is left
  # out, not written empty; the note says so once, the record keeps it, and a replay shows it.
  make_machine(large_file)
  execute_process(COMMAND truncate -s 65M "${WORK}/large_file/${setup}/Stats.ini" RESULT_VARIABLE truncated)
  set(note "not kept: C:.Program Files.Vantor.setup.Stats.ini could not be copied \\(error 223\\)")
  run("large file: capture" 0 "^$" "\n  registry.reg\n.*note: ${note}\n" --machine ${WORK}/large_file capture
      ${WORK}/large_file.capture)
  string(REGEX MATCHALL "note: not kept" notes "${out}")
  list(LENGTH notes count)
  if(NOT truncated EQUAL 0 OR NOT count EQUAL 1 OR EXISTS "${WORK}/large_file.capture/${setup}/Stats.ini")
    fail("large file: ${count} notes (one expected), or the capture holds Stats.ini:\n${out}")
  endif()
  file(READ ${WORK}/large_file.capture/capture.record record)
  if(NOT record MATCHES "\nnote ${note}\n")
    fail("large file: the record keeps no note:\n${record}")
  endif()
  run("large file: replay" 0 "^gamification-inspect: machine: [^\n]*capture.record: warning: the capture noted: ${note}\n$"
      "" --machine ${WORK}/large_file.capture state)
endif()

# Folders a capture does not write into; none is changed.
file(MAKE_DIRECTORY ${WORK}/full)
file(WRITE ${WORK}/full/kept.txt "kept\n")
file(WRITE ${WORK}/a_file "a file\n")
file(MAKE_DIRECTORY ${WORK}/empty)
set(machine ${WORK}/example)
listing(before ${machine})
foreach(row
    "1|exists and is not empty|--machine;${machine};capture;${WORK}/full"
    "1|exists and is no folder|--machine;${machine};capture;${WORK}/a_file"
    "1|cannot make the capture folder|--machine;${machine};capture;${WORK}/a_file/below"
    "1|lies inside the machine being captured|--machine;${machine};capture;${machine}/capture"
    "1|exists and is not empty|--machine;${machine};capture;${machine}"
    "2|capture needs DIR|--machine;${machine};capture"
    "2|unexpected argument|--machine;${machine};capture;${WORK}/one;${WORK}/two"
    "2|--explain is no option of capture|--machine;${machine};capture;--explain;${WORK}/three"
    "0|^$|--machine;${machine};--json;capture;${WORK}/empty")
  string(REPLACE "|" ";" fields "${row}")
  list(POP_FRONT fields exit pattern)
  run("capture ${fields}" ${exit} "${pattern}" "" ${fields})
endforeach()
# A folder that --machine would refuse is not written; nor is one inside the machine spelt in
# other letter case (Windows), or lying where a drive of the machine links to (Linux).
function(refused pattern from into)
  run("capture from ${from} into ${into}" 1 "${pattern}" "" --machine ${from} capture ${into})
  if(EXISTS "${into}")
    fail("the refused capture into ${into} made it")
  endif()
  set(ran ${ran} PARENT_SCOPE)
  set(failures ${failures} PARENT_SCOPE)
endfunction()
if(posix)
  file(COPY ${machine}/ DESTINATION ${WORK}/linked_drive)
  file(RENAME ${WORK}/linked_drive/drives/c ${WORK}/outside_c)
  file(CREATE_LINK ${WORK}/outside_c ${WORK}/linked_drive/drives/c SYMBOLIC)
  refused("holds a double quote, which no Windows path can hold" ${machine} "${WORK}/quote\"d")
  # A machine whose drive links out of its folder may be refused as such.
  refused("lies inside the machine being captured|link" ${WORK}/linked_drive ${WORK}/outside_c/capture)
else()
  string(TOUPPER "${machine}/capture" upper)
  refused("lies inside the machine being captured" ${machine} ${upper})
endif()
# The JSON documents of a capture and of a refused one validate against their schemas.
if(SCHEMAS AND PYTHON)
  foreach(case "0|${WORK}/json.capture" "1|${WORK}/full")
    string(REPLACE "|" ";" fields "${case}")
    list(GET fields 0 expected_status)
    list(GET fields 1 into)
    tool_command(command inspect --machine ${machine} --json capture ${into})
    execute_process(COMMAND ${command} OUTPUT_VARIABLE document ERROR_VARIABLE err RESULT_VARIABLE status TIMEOUT 300)
    file(WRITE ${WORK}/capture_document.json "${document}")
    execute_process(COMMAND ${PYTHON} ${SOURCE}/tests/support/validate_json.py ${SCHEMAS} ${WORK}/capture_document.json
                    OUTPUT_VARIABLE verdict ERROR_VARIABLE verdict RESULT_VARIABLE valid)
    if(NOT status EQUAL expected_status OR NOT valid EQUAL 0)
      fail("capture --json into ${into}: status ${status} (expected ${expected_status}), schema: ${verdict}\n${document}")
    endif()
  endforeach()
endif()
listing(after ${machine})
if(NOT after STREQUAL before)
  fail("the refused captures changed the machine\n--- before:\n${before}--- after:\n${after}")
endif()
listing(kept ${WORK}/full)
if(NOT kept MATCHES "^file kept.txt [0-9a-f]+\n$")
  fail("the refused capture changed the full folder:\n${kept}")
endif()
foreach(made one two three)
  if(EXISTS ${WORK}/${made})
    fail("a refused capture made ${WORK}/${made}")
  endif()
endforeach()
# --json answers the folder and its files as one document.
file(GLOB written RELATIVE ${WORK}/empty ${WORK}/empty/*)
if(NOT "registry.reg" IN_LIST written)
  fail("the capture into the empty folder holds no registry.reg: ${written}")
endif()

message(STATUS "${ran} runs, ${failures} failed")
if(failures GREATER 0)
  message(FATAL_ERROR "${failures} of ${ran} runs failed")
endif()
