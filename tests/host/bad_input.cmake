# Both programs on bad input, one row per case: a broken machine folder, malformed, huge, binary
# and truncated input, special files (a folder, a FIFO, endless devices, /dev/full as output), an
# unreadable file, a bad command line. Each row must end with its exit status (never a signal,
# never 0), with a message on standard error that matches its expression, and with no sanitizer
# report. Fixtures are made in WORK at run time from the example machine (SOURCE/examples).
#   cmake -DHOST=... -DINSPECT=... -DEMULATOR=... -DSOURCE=... -DWORK=... -P bad_input.cmake
cmake_policy(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/tool_runs.cmake)

set(installation ${SOURCE}/tests/host/machines/installation)

# A copy of the example machine named `name`, with `file` replaced: by CONTENT, a FOLDER, a FIFO
# or a link to a DEVICE.
function(broken_machine name file)
  cmake_parse_arguments(BM "FOLDER;FIFO" "CONTENT;DEVICE" "" ${ARGN})
  file(COPY ${example}/ DESTINATION ${WORK}/${name})
  file(REMOVE "${WORK}/${name}/${file}")
  if(BM_FOLDER)
    file(MAKE_DIRECTORY "${WORK}/${name}/${file}")
  elseif(BM_FIFO)
    execute_process(COMMAND mkfifo "${WORK}/${name}/${file}" COMMAND_ERROR_IS_FATAL ANY)
  elseif(BM_DEVICE)
    file(CREATE_LINK ${BM_DEVICE} "${WORK}/${name}/${file}" SYMBOLIC)
  else()
    get_filename_component(parent "${WORK}/${name}/${file}" DIRECTORY)
    file(MAKE_DIRECTORY "${parent}")
    file(WRITE "${WORK}/${name}/${file}" "${BM_CONTENT}")
  endif()
endfunction()

file(READ ${example}/registry.reg registry)
# Cut inside the first quoted value.
string(FIND "${registry}" "\"=\"" value_at)
math(EXPR cut_at "${value_at} + 5")
string(SUBSTRING "${registry}" 0 ${cut_at} registry_cut)
broken_machine(registry_folder registry.reg FOLDER)
broken_machine(registry_truncated registry.reg)
# Written here: the text holds ";", which an argument list would split.
file(WRITE ${WORK}/registry_truncated/registry.reg "${registry_cut}")
broken_machine(registry_other_kind registry.reg CONTENT "REGEDIT4\n\n[HKEY_LOCAL_MACHINE\\SOFTWARE]\n")
broken_machine(registry_bad_escape registry.reg
  CONTENT "Windows Registry Editor Version 5.00\n\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\A]\n\"x\"=hex:0g\n")
broken_machine(system_bad_version system.txt CONTENT "WindowsVersion=ten\n")
broken_machine(system_folder system.txt FOLDER)
broken_machine(environment_no_equals environment.txt CONTENT "SystemDrive\n")
string(ASCII 1 2 3 three_bytes)
broken_machine(identify_truncated disks/0/identify.bin CONTENT "${three_bytes}")
broken_machine(disk_not_numbered disks/first/serial.txt CONTENT "S1\n")
broken_machine(firmware_folder firmware/smbios.bin FOLDER)
broken_machine(firmware_empty firmware/smbios.bin CONTENT "")
broken_machine(firmware_other_kind firmware/smbios.bin CONTENT "no table at all\n")
# Made for both backends: under Wine the Windows programs meet the Linux FIFO or device itself.
broken_machine(registry_fifo registry.reg FIFO)
broken_machine(identify_fifo disks/0/identify.bin FIFO)
broken_machine(firmware_device firmware/smbios.bin DEVICE /dev/zero)
broken_machine(state_fifo "drives/c/Program Files/Vantor/setup/setup.ini" FIFO)
# The example disk's IDENTIFY block with the two bytes of each word exchanged (what `xxd -r -p`
# of hdparm's words gives), and the block as hdparm prints it in place of the binary one.
set(fixtures ${SOURCE}/tests/platform/fixtures)
broken_machine(identify_swapped disks/0/identify.bin FOLDER)
file(REMOVE_RECURSE ${WORK}/identify_swapped/disks/0/identify.bin)
file(COPY_FILE ${fixtures}/identify_swapped.bin ${WORK}/identify_swapped/disks/0/identify.bin)
broken_machine(identify_text disks/0/identify.bin FOLDER)
file(REMOVE_RECURSE ${WORK}/identify_text/disks/0/identify.bin)
file(COPY_FILE ${fixtures}/identify_hdparm.txt ${WORK}/identify_text/disks/0/identify.txt)
file(WRITE ${WORK}/not_a_folder "a file where a machine folder belongs\n")

# Events: a line cut in the middle, a line of 17 MiB (more than the host holds), a line feed
# alone between binary bytes of a firmware table.
file(WRITE ${WORK}/truncated.jsonl "{\"group\":1,\"subgroup\":1,\"id\":4,\"sou")
string(REPEAT "a" 1048576 mebibyte)
string(REPEAT "${mebibyte}" 17 huge)
file(WRITE ${WORK}/huge_line.jsonl "{\"group\":1,\"subgroup\":1,\"id\":4,\"source\":\"${huge}\"}\n")
unset(huge)
unset(mebibyte)
set(binary ${example}/firmware/smbios.bin)
# A file no one but its owner may read; unreadable only to a user without privileges.
file(WRITE ${WORK}/unreadable.bin "x")
file(CHMOD ${WORK}/unreadable.bin PERMISSIONS OWNER_READ)
# Made for both backends: under Wine the Windows programs meet the Linux FIFO itself.
execute_process(COMMAND mkfifo ${WORK}/events.fifo ${WORK}/table.fifo COMMAND_ERROR_IS_FATAL ANY)

# run(name program exit stderr-regex [options of tool_run] ARGS ...): one row.
function(run name program exit pattern)
  tool_run(${program} ${ARGN})
  if(row_skipped)
    return(PROPAGATE skipped)
  endif()
  tool_verdict()
endfunction()

# The machine folder, checked before anything else by both programs.
set(m ${WORK})
run(registry_folder inspect 1 "registry.reg: cannot be read" ARGS --machine ${m}/registry_folder state)
run(registry_truncated host 1 "registry.reg:[0-9]+: a quoted text is not closed" ARGS --machine ${m}/registry_truncated info)
run(registry_other_kind inspect 1 "registry.reg:1: the first line must be \"Windows Registry Editor Version 5.00\"" ARGS --machine ${m}/registry_other_kind setup-info)
run(registry_bad_hex host 1 "registry.reg:4: " ARGS --machine ${m}/registry_bad_escape translate ${SOURCE}/examples/events.jsonl)
set(sep "[/\\\\]")
run(registry_fifo inspect 1 "registry_fifo${sep}registry\\.reg: cannot be read: it is a FIFO, not a regular file\n"
    ARGS --machine ${m}/registry_fifo state)
run(registry_fifo_host host 1 "registry_fifo${sep}registry\\.reg: cannot be read: it is a FIFO, not a regular file\n"
    ARGS --machine ${m}/registry_fifo info)
run(identify_fifo inspect 1
    "identify_fifo${sep}disks${sep}0${sep}identify\\.bin: cannot be read: it is a FIFO, not a regular file\n"
    ARGS --machine ${m}/identify_fifo fingerprint --explain)
# A device comes into a machine folder only by a link, and no link there is followed.
run(firmware_device host 1
    "firmware_device${sep}firmware${sep}smbios\\.bin: cannot be read: it is reached through a symbolic link, and no link inside its folder is followed\n"
    ARGS --machine ${m}/firmware_device info)
run(state_fifo inspect 1 "the installation state did not load \\(the answer shows why\\)\n"
    ARGS --machine ${m}/state_fifo state)
run(state_fifo_setup_info inspect 1 "the setup information could not be collected" ARGS --machine ${m}/state_fifo setup-info)
run(system_bad_version inspect 1 "system.txt:1: WindowsVersion needs the form" ARGS --machine ${m}/system_bad_version fingerprint)
run(system_folder host 1 "system.txt: cannot be read" ARGS --machine ${m}/system_folder info)
run(environment_no_equals inspect 1 "environment.txt:1: expected NAME=value" ARGS --machine ${m}/environment_no_equals state)
run(identify_truncated inspect 1 "identify.bin: an IDENTIFY block has 512 bytes, this one 3" ARGS --machine ${m}/identify_truncated fingerprint --explain)
run(disk_not_numbered host 1 "disks.first: a disk is a folder named by its disk number" ARGS --machine ${m}/disk_not_numbered info)
run(firmware_folder inspect 1 "smbios.bin: cannot be read" ARGS --machine ${m}/firmware_folder fingerprint)
run(firmware_empty host 1 "smbios.bin: is empty" ARGS --machine ${m}/firmware_empty info)
run(firmware_other_kind inspect 1 "smbios.bin: is neither a GetSystemFirmwareTable\\('RSMB'\\) answer nor a dmidecode --dump-bin file" ARGS --machine ${m}/firmware_other_kind --json state)
# A swapped block is used as it is, with a warning naming it; the hdparm text is the example's
# block, so its fingerprint is the example's.
run(identify_swapped inspect 0
    "^gamification-inspect: machine: [^\n]*identify_swapped[/\\\\]disks[/\\\\]0[/\\\\]identify\\.bin: warning: the two bytes of every word look exchanged \\(the checksum signature 0xA5 of word 255 is in its high byte\\)"
    ARGS --machine ${m}/identify_swapped fingerprint)
set(expected_stdout "^CD5B7FFC9EDA3CBCB0BC303B5162303368AD8FCB7669304F9C273FCEA6FCE822\n$")
run(identify_text inspect 0 "^$" ARGS --machine ${m}/identify_text fingerprint)
unset(expected_stdout)
run(machine_is_a_file inspect 1 "not_a_folder: is not a machine folder" ARGS --machine ${m}/not_a_folder state)

# Events: every bad line is reported and skipped (status 3), a file that cannot be read is 1.
run(events_truncated host 3 "truncated.jsonl:1: not JSON[^\n]*; skipped" ARGS --machine ${installation} translate ${m}/truncated.jsonl)
run(events_huge_line host 3 "huge_line.jsonl:1: longer than 16777216 bytes \\(17825835\\); skipped" ARGS --machine ${installation} translate ${m}/huge_line.jsonl)
run(events_binary host 3 "[^\n]:1: (not JSON|a NUL byte)[^\n]*; skipped" ARGS --machine ${installation} translate --hits-only ${binary})
run(events_binary_stdin host 3 "gamification-host: -:1: (not JSON|a NUL byte)[^\n]*; skipped" INPUT ${binary} ARGS --machine ${installation} translate -)
# A named FIFO is refused at once, even with a writer on its way (the FEED); a pipe is read as
# standard input.
run(events_fifo host 1 "cannot read \"[^\n]*events.fifo\": it is a FIFO, not a regular file\n"
    ARGS --machine ${installation} translate ${m}/events.fifo)
run(events_fifo_fed host 1 "cannot read \"[^\n]*events.fifo\": it is a FIFO, not a regular file\n" POSIX
    FEED ${m}/events.fifo ${m}/truncated.jsonl ARGS --machine ${installation} translate ${m}/events.fifo)
run(events_pipe_truncated host 3 "-:1: not JSON[^\n]*; skipped" PIPE ${m}/truncated.jsonl
    ARGS --machine ${installation} translate -)
run(events_unreadable host 1 "cannot read \"[^\n]*unreadable.bin\": Permission denied" POSIX UNPRIVILEGED
    ARGS translate ${m}/unreadable.bin)
run(info_full_disk host 1 "cannot write standard output: No space left on device" POSIX STDOUT_TO /dev/full ARGS info)

# Firmware table files.
run(smbios_endless_device inspect 1 "cannot read \"/dev/zero\": it is a character device, not a regular file\n" POSIX
    ARGS smbios /dev/zero)
run(smbios_events_file inspect 1 "is neither a GetSystemFirmwareTable\\('RSMB'\\) answer nor a dmidecode --dump-bin file" ARGS smbios ${SOURCE}/examples/events.jsonl)
run(smbios_stdin_empty inspect 1 "standard input is empty" INPUT ${m}/firmware_empty/firmware/smbios.bin ARGS smbios -)
run(smbios_fifo inspect 1 "cannot read \"[^\n]*table.fifo\": it is a FIFO, not a regular file\n"
    ARGS --json smbios ${m}/table.fifo)
run(smbios_pipe inspect 0 "^$" PIPE ${binary} ARGS --field system-serial-number smbios -)
run(smbios_pipe_empty inspect 1 "standard input is empty" PIPE ${m}/firmware_empty/firmware/smbios.bin ARGS smbios -)
run(smbios_unreadable inspect 1 "cannot read \"[^\n]*unreadable.bin\": Permission denied" POSIX UNPRIVILEGED
    ARGS smbios ${m}/unreadable.bin)
run(smbios_full_disk inspect 1 "cannot write standard output: No space left on device" POSIX STDOUT_TO /dev/full
    ARGS --json smbios ${binary})
run(setup_info_full_disk inspect 1 "cannot write standard output: No space left on device" POSIX STDOUT_TO /dev/full
    ARGS --machine ${example} setup-info)

# The command line.
run(host_module_needs_a_file host 2 "--module needs a file name" ARGS --module)
run(host_machine_needs_a_folder host 2 "--machine needs a folder" ARGS info --machine)
run(host_unknown_option host 2 "unknown option \"--frob\"" ARGS --frob info)
run(host_no_command host 2 "no command given" ARGS --machine ${example})
run(host_info_takes_no_argument host 2 "unexpected argument \"extra\"" ARGS info extra)
run(host_translate_takes_one_file host 2 "unexpected argument \"b\"" ARGS translate a b)
run(inspect_unknown_option inspect 2 "unknown option \"--frob\"" ARGS --frob state)
run(inspect_json_alone inspect 2 "no command given" ARGS --json)
run(inspect_smbios_needs_a_file inspect 2 "smbios needs FILE" ARGS smbios)
run(inspect_smbios_takes_one_file inspect 2 "unexpected argument \"b\"" ARGS smbios a b)
run(inspect_explain_of_state inspect 2 "--explain is no option of state" ARGS --machine ${example} state --explain)
# An option given twice is refused, whatever the values: which one was meant only the user knows.
run(host_machine_twice host 2 "--machine given twice" ARGS --machine ${example} info --machine ${example})
run(host_module_twice host 2 "--module given twice" ARGS --module a.dll --module b.dll info)
run(host_tracking_id_twice host 2 "--tracking-id given twice" ARGS translate --tracking-id UA-1-1 --tracking-id UA-2-2)
run(host_hits_only_twice host 2 "--hits-only given twice" ARGS translate --hits-only - --hits-only)
run(inspect_machine_twice inspect 2 "--machine given twice" ARGS --machine ${example} --machine ${m}/not_a_folder state)
run(inspect_json_twice inspect 2 "--json given twice" ARGS --json state --json)
run(inspect_explain_twice inspect 2 "--explain given twice" ARGS fingerprint --explain --explain)

tool_summary("bad-input")
