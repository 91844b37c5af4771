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

set(failures 0)
set(ran 0)
# run(name program exit stderr-regex [POSIX] [WINE] [STDOUT regex] ARGS ...): POSIX rows run
# natively only, WINE rows under Wine only.
function(run name program exit pattern)
  cmake_parse_arguments(R "POSIX;WINE" "STDOUT" "ARGS" ${ARGN})
  if((R_POSIX AND NOT posix) OR (R_WINE AND posix))
    return()
  endif()
  tool_command(command ${program} ${R_ARGS})
  message(STATUS "${name}")
  execute_process(COMMAND ${command} OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE status TIMEOUT 300)
  if(R_STDOUT)
    set(expected_stdout "${R_STDOUT}")
  endif()
  set(problems "")
  if(program STREQUAL "host" AND err MATCHES "the module failed")
    string(APPEND problems "the module is blamed, though it was not loaded; ")
  endif()
  tool_verdict()
endfunction()

set(m ${WORK})
set(state_file "state file +\"[^\n]*setup.ini\": ")

# Machine files: a read error or a size beyond the limit names the file and the reason.
run(system_memory host 1 "machine: [^\n]*system_memory/system\\.txt: cannot be read: Input/output error\n"
    POSIX ARGS --machine ${m}/system_memory info)
run(system_memory_inspect inspect 1 "machine: [^\n]*system_memory/system\\.txt: cannot be read: Input/output error\n"
    POSIX ARGS --machine ${m}/system_memory state)
run(registry_pagemap host 1 "machine: [^\n]*registry_pagemap/registry\\.reg: (cannot be read: |is larger than a machine file may be)"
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
run(null_registry inspect 1 "machine: [^\n]*null_registry[/\\\\]registry\\.reg: ${special} character device, not a regular file\n"
    ARGS --machine ${m}/null_registry setup-info)
run(zero_identify host 1
    "machine: [^\n]*zero_identify[/\\\\]disks[/\\\\]0[/\\\\]identify\\.bin: ${special} character device, not a regular file\n"
    ARGS --machine ${m}/zero_identify info)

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

message(STATUS "hostile files: ${ran} cases run, ${failures} failed")
if(failures)
  message(FATAL_ERROR "${failures} of ${ran} hostile-file cases failed")
endif()
