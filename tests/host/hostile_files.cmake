# Both programs on outside files that are not what they claim to be, one row per case: a file
# swapped for something else can only be read as what was opened, so each kind a swap could put
# there is tried directly (a FIFO, a device, a file whose reads fail, a file beyond the limit of
# its reader). Each row must end with its exit status (never a signal), with standard error
# matching its expression (beginning with the program's name when the status is not 0) and naming no module where none was loaded, and with standard output
# matching its expression when one is given. Fixtures are made in WORK from the example machine;
# large files are sparse, so they cost no disk.
#   cmake -DHOST=... -DINSPECT=... -DEMULATOR=... -DSOURCE=... -DWORK=... -P hostile_files.cmake
cmake_policy(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/tool_runs.cmake)

set(setup "drives/c/Program Files/Vantor/setup")

# A copy of the example machine named `name`, with `file` replaced by a link to LINK or by a
# sparse file of SIZE bytes.
function(hostile_machine name file)
  cmake_parse_arguments(HM "" "LINK;SIZE" "" ${ARGN})
  file(COPY ${example}/ DESTINATION ${WORK}/${name})
  file(REMOVE "${WORK}/${name}/${file}")
  if(HM_LINK)
    file(CREATE_LINK ${HM_LINK} "${WORK}/${name}/${file}" SYMBOLIC)
  else()
    execute_process(COMMAND truncate -s ${HM_SIZE} "${WORK}/${name}/${file}" COMMAND_ERROR_IS_FATAL ANY)
  endif()
endfunction()

# Larger than any machine file (64 MiB), than a firmware table file (16 MiB), than the ini
# reader reads (4294967295 bytes), and a state file a 32-bit process cannot hold.
hostile_machine(system_huge system.txt SIZE 67108865)
hostile_machine(state_beyond_limit "${setup}/setup.ini" SIZE 4294967296)
hostile_machine(state_gibibyte "${setup}/setup.ini" SIZE 1073741824)
execute_process(COMMAND truncate -s 16842753 ${WORK}/table_huge.bin COMMAND_ERROR_IS_FATAL ANY)
# Machine files that are FIFOs or links to devices, made the same way for both backends: under
# Wine the Windows programs meet the Linux FIFO or device itself.
function(special_machine name file)
  cmake_parse_arguments(SM "" "LINK" "" ${ARGN})
  file(COPY ${example}/ DESTINATION ${WORK}/${name})
  file(REMOVE "${WORK}/${name}/${file}")
  if(SM_LINK)
    file(CREATE_LINK ${SM_LINK} "${WORK}/${name}/${file}" SYMBOLIC)
  else()
    execute_process(COMMAND mkfifo "${WORK}/${name}/${file}" COMMAND_ERROR_IS_FATAL ANY)
  endif()
endfunction()
special_machine(fifo_firmware firmware/smbios.bin)
special_machine(fifo_settings settings.txt)
special_machine(fifo_system system.txt)
special_machine(null_registry registry.reg LINK /dev/null)
special_machine(zero_identify disks/0/identify.bin LINK /dev/zero)
if(posix)
  hostile_machine(system_memory system.txt LINK /proc/self/mem)
  hostile_machine(registry_pagemap registry.reg LINK /proc/self/pagemap)
  hostile_machine(state_null "${setup}/setup.ini" LINK /dev/null)
  hostile_machine(state_zero "${setup}/setup.ini" LINK /dev/zero)
  hostile_machine(stats_null "${setup}/Stats.ini" LINK /dev/null)
  file(CREATE_LINK /proc/self/mem ${WORK}/memory.jsonl SYMBOLIC)
  file(CREATE_LINK /proc/self/mem ${WORK}/memory.bin SYMBOLIC)
endif()

# Links that lead out of a machine folder, to a secret no output may show: one in place of
# Stats.ini (which the module reads, and capture copies), a drive that is a link to a folder
# outside holding a complete installation with the secret, `drives` as a link to the root of
# the file system, and a registry folder whose exports together pass the bound of all a
# machine's files (256 MiB; sparse, each a header and one comment line of NUL bytes).
set(secret "5ec7e7c0ffee5ec7")
file(WRITE ${WORK}/secret/Stats.ini "[Common]\nMid=${secret}\n[Urls]\nLastPgmUrl=https://${secret}.example/\n")
file(COPY "${example}/drives/c/" DESTINATION ${WORK}/secret/c)
file(COPY_FILE ${WORK}/secret/Stats.ini "${WORK}/secret/c/Program Files/Vantor/setup/Stats.ini")
hostile_machine(linked_stats "${setup}/Stats.ini" LINK ${WORK}/secret/Stats.ini)
file(COPY ${example}/ DESTINATION ${WORK}/linked_drive)
file(REMOVE_RECURSE ${WORK}/linked_drive/drives/c)
file(CREATE_LINK ${WORK}/secret/c ${WORK}/linked_drive/drives/c SYMBOLIC)
file(COPY ${example}/ DESTINATION ${WORK}/drives_root)
file(REMOVE_RECURSE ${WORK}/drives_root/drives)
file(CREATE_LINK / ${WORK}/drives_root/drives SYMBOLIC)
file(COPY ${example}/ DESTINATION ${WORK}/six_exports)
file(REMOVE ${WORK}/six_exports/registry.reg)
foreach(export a b c d e f)
  file(WRITE ${WORK}/six_exports/registry/${export}.reg "Windows Registry Editor Version 5.00\n;")
  execute_process(COMMAND truncate -s 62914560 ${WORK}/six_exports/registry/${export}.reg COMMAND_ERROR_IS_FATAL ANY)
endforeach()

# run(name program exit stderr-regex [options of tool_run] ARGS ...): one row, which also fails
# when the secret shows in its output.
function(run name program exit pattern)
  tool_run(${program} TIMEOUT 300 ${ARGN})
  if(row_skipped)
    return(PROPAGATE skipped)
  endif()
  set(problems "")
  if("${out}${err}" MATCHES "${secret}")
    string(APPEND problems "the secret behind a link shows; ")
  endif()
  if(program STREQUAL "host" AND err MATCHES "the module failed")
    string(APPEND problems "the module is blamed, though it was not loaded; ")
  endif()
  tool_verdict()
endfunction()

set(m ${WORK})
set(state_file "state file +\"[^\n]*setup.ini\": ")

# Machine files: a size beyond the limit names the file and the reason. A file whose reads fail
# comes into a machine folder only by a link, and no link there is followed.
set(through_link "cannot be read: it is reached through a symbolic link, and no link inside its folder is followed\n")
run(system_memory host 1 "machine: [^\n]*system_memory/system\\.txt: ${through_link}"
    POSIX ARGS --machine ${m}/system_memory info)
run(system_memory_inspect inspect 1 "machine: [^\n]*system_memory/system\\.txt: ${through_link}"
    POSIX ARGS --machine ${m}/system_memory state)
run(registry_pagemap host 1 "machine: [^\n]*registry_pagemap/registry\\.reg: ${through_link}"
    POSIX ARGS --machine ${m}/registry_pagemap info)
run(system_huge host 1
    "machine: [^\n]*system_huge[/\\\\]system\\.txt: is larger than a machine file may be \\(64 MiB\\): it is 67108865 bytes, more than 67108864\n"
    ARGS --machine ${m}/system_huge info)

# Machine files that are no regular files: refused on both backends alike, naming the file and
# what it is, without waiting for a FIFO's writer or reading a device.
set(special "cannot be read: it is a")
run(fifo_firmware inspect 1 "machine: [^\n]*fifo_firmware[/\\\\]firmware[/\\\\]smbios\\.bin: ${special} FIFO, not a regular file\n"
    ARGS --machine ${m}/fifo_firmware fingerprint)
run(fifo_firmware_host host 1 "machine: [^\n]*fifo_firmware[/\\\\]firmware[/\\\\]smbios\\.bin: ${special} FIFO, not a regular file\n"
    ARGS --machine ${m}/fifo_firmware info)
run(fifo_settings host 1 "machine: [^\n]*fifo_settings[/\\\\]settings\\.txt: ${special} FIFO, not a regular file\n"
    ARGS --machine ${m}/fifo_settings info)
run(fifo_system inspect 1 "machine: [^\n]*fifo_system[/\\\\]system\\.txt: ${special} FIFO, not a regular file\n"
    ARGS --machine ${m}/fifo_system state)
# A device comes only by a link: refused as a link, on both backends alike.
run(null_registry inspect 1 "machine: [^\n]*null_registry[/\\\\]registry\\.reg: ${through_link}"
    ARGS --machine ${m}/null_registry setup-info)
run(zero_identify host 1
    "machine: [^\n]*zero_identify[/\\\\]disks[/\\\\]0[/\\\\]identify\\.bin: ${through_link}"
    ARGS --machine ${m}/zero_identify info)

# Links out of the machine: nothing behind them is read, on both backends alike. The module's
# opens of a file through a link answer "access denied" (5), as for a device; a folder of the
# machine that is a link is refused when the machine loads, and so is a machine whose files
# together pass their bound, before the module reads it again.
run(linked_stats inspect 0 "^$" STDOUT "\"hardware_fingerprint\": \"\",.*\"stats_loaded\": false,\n *\"stats_error\": 5,"
    ARGS --machine ${m}/linked_stats --json setup-info)
run(linked_stats_host host 0 "" ARGS --machine ${m}/linked_stats translate ${SOURCE}/examples/events.jsonl)
run(linked_drive inspect 1 "the setup information could not be collected"
    ARGS --machine ${m}/linked_drive --json setup-info)
run(linked_drive_state inspect 1 "the installation state did not load" STDOUT "unreadable \\(error 5 ERROR_ACCESS_DENIED"
    ARGS --machine ${m}/linked_drive state)
run(linked_drive_host host 1 "CreateGaTranslator failed: \"Getting of Setup Info failed.\""
    ARGS --machine ${m}/linked_drive translate ${SOURCE}/examples/events.jsonl)
set(is_link "is a symbolic link, and no link inside a machine folder is followed\n")
run(drives_root inspect 1 "machine: [^\n]*drives_root[/\\\\]drives: ${is_link}" ARGS --machine ${m}/drives_root state)
run(drives_root_host host 1 "machine: [^\n]*drives_root[/\\\\]drives: ${is_link}" ARGS --machine ${m}/drives_root info)
set(past_bound "registry[/\\\\]e\\.reg: takes the machine past what all its files may hold together \\(256 MiB\\): [0-9]+ bytes were read before it, and it is 62914560 bytes, more than [0-9]+\n")
run(six_exports inspect 1 "machine: [^\n]*six_exports[/\\\\]${past_bound}" ARGS --machine ${m}/six_exports state)
run(six_exports_host host 1 "machine: [^\n]*six_exports[/\\\\]${past_bound}" ARGS --machine ${m}/six_exports info)

# The state file: a device is no state file (as a FIFO is not); one larger than the module reads
# is not read by either; one the 32-bit module cannot hold is not read again by the tool.
run(state_null inspect 1 "the installation state did not load" POSIX STDOUT "${state_file}unreadable \\(error 5 ERROR_ACCESS_DENIED: Access is denied.\\)\n"
    ARGS --machine ${m}/state_null state)
run(state_zero inspect 1 "the installation state did not load" POSIX STDOUT "${state_file}unreadable \\(error 5 ERROR_ACCESS_DENIED: Access is denied.\\)\n"
    ARGS --machine ${m}/state_zero state)
run(state_beyond_limit inspect 1 "the installation state did not load"
    STDOUT "${state_file}unreadable \\(error 223 ERROR_FILE_TOO_LARGE: The file size exceeds the limit allowed and cannot be saved.\\): it is 4294967296 bytes; the module reads at most 4294967295\n"
    ARGS --machine ${m}/state_beyond_limit state)
run(state_beyond_limit_json inspect 1 "the installation state did not load"
    STDOUT "\"error\": 223,\n *\"size\": 4294967296,\n *\"most_read\": 4294967295,"
    ARGS --machine ${m}/state_beyond_limit --json state)
# Natively the module reads the whole gibibyte and decodes it (gigabytes of memory, by design of
# the reader), so the row runs where the 32-bit module refuses it for want of memory.
run(state_gibibyte inspect 1 "the installation state did not load"
    STDOUT "${state_file}unreadable \\(error 8 ERROR_NOT_ENOUGH_MEMORY: Not enough memory resources are available to process this command.\\): it is 1073741824 bytes, more than the module could hold in memory\n"
    WINE ARGS --machine ${m}/state_gibibyte state)
# Stats.ini as a device counts as missing: no hardware fingerprint, as for a FIFO or no file.
run(stats_null inspect 0 "^$" POSIX
    STDOUT "\"hardware_fingerprint\": \"\",.*\"stats_loaded\": false,\n *\"stats_error\": 5,"
    ARGS --machine ${m}/stats_null --json setup-info)

# Events and firmware table files: read errors and sizes are named with the file (its path
# quoted, and cut with its length when it is long).
set(quoted_path "\"[^\n]*\"( \\([0-9]+ bytes\\))?")
run(events_memory host 1 "cannot read ${quoted_path}: Input/output error\n" POSIX
    ARGS --machine ${example} translate ${m}/memory.jsonl)
run(smbios_memory inspect 1 "cannot read ${quoted_path}: Input/output error\n" POSIX ARGS smbios ${m}/memory.bin)
run(smbios_huge inspect 1 "${quoted_path} is too large: 16842753 bytes, more than 16842752\n"
    ARGS smbios ${m}/table_huge.bin)

# A capture copies what the module reads, and nothing behind a link.
tool_command(command inspect --machine ${m}/linked_stats capture ${WORK}/captured)
execute_process(COMMAND ${command} OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE status TIMEOUT 300)
math(EXPR ran "${ran} + 1")
file(GLOB_RECURSE captured_files ${WORK}/captured/*)
set(captured_secret "")
foreach(captured_file IN LISTS captured_files)
  file(STRINGS "${captured_file}" lines REGEX "${secret}")
  if(lines)
    list(APPEND captured_secret "${captured_file}")
  endif()
endforeach()
if(NOT status STREQUAL "0" OR NOT captured_files OR captured_secret OR "${out}${err}" MATCHES "${secret}")
  message(SEND_ERROR "capture of linked_stats: status ${status}, the secret in: ${captured_secret}\n${err}")
  math(EXPR failures "${failures} + 1")
endif()

tool_summary("hostile-file")
