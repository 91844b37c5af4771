# The fingerprint and smbios commands (included by CMakeLists.txt, whose machines and helpers
# they use). Whole answers are compared with the golden files in fingerprint/ (inspect_golden).
# Every digest in them was computed apart from the code, with Python's hashlib.md5 over what the
# fixtures hold (the serial, the fourteen texts, the UUID and the processor ID, in the order they
# are hashed, and the 32 fingerprint bytes for the combined digest); the example machine's are
# also in tests/fingerprint/example_machine_test.cpp.
set(firmware ${CMAKE_CURRENT_SOURCE_DIR}/firmware)

# No disk and no firmware table (and, as on the example, no identity driver): nothing to hash.
inspect_machine(no_identity)
file(REMOVE_RECURSE ${machines}/no_identity/disks ${machines}/no_identity/firmware)
# A disk and firmware that carry their makers' placeholders: the firmware table is
# firmware/placeholders.bin (dmidecode's layout), the disk answers only the storage query, with a
# serial of one repeated character.
inspect_machine(placeholders)
file(COPY_FILE ${firmware}/placeholders.bin ${machines}/placeholders/firmware/smbios.bin)
file(REMOVE ${machines}/placeholders/disks/0/identify.bin)
file(WRITE ${machines}/placeholders/disks/0/serial.txt "AAAAAAAAAAAA\n")

# The example machine: every reader and source answers.
inspect_golden(inspect_fingerprint_example_machine fingerprint/example_machine
  "--machine|${example_machine}|fingerprint" EXIT 0 STDERR_MATCHES "^$")
inspect_golden(inspect_fingerprint_example_machine_json fingerprint/example_machine
  "--json|--machine|${example_machine}|fingerprint" EXIT 0 STDERR_MATCHES "^$")
inspect_golden(inspect_fingerprint_explain_example_machine fingerprint/explain_example_machine
  "--machine|${example_machine}|fingerprint|--explain" EXIT 0 STDERR_MATCHES "^$")
inspect_golden(inspect_fingerprint_explain_example_machine_json fingerprint/explain_example_machine
  "--json|--machine|${example_machine}|fingerprint|--explain" EXIT 0 STDERR_MATCHES "^$")

# Nothing found: the 64 zeros the setup information sends, and a note why.
inspect_golden(inspect_fingerprint_no_identity fingerprint/no_identity
  "--machine|${machines}/no_identity|fingerprint" EXIT 0
  STDERR_MATCHES "no disk serial and no SMBIOS table were found: the setup information sends these 64 zeros")
inspect_golden(inspect_fingerprint_explain_no_identity fingerprint/explain_no_identity
  "--machine|${machines}/no_identity|fingerprint|--explain" EXIT 0)
inspect_golden(inspect_fingerprint_explain_no_identity_json fingerprint/explain_no_identity
  "--machine|${machines}/no_identity|--json|fingerprint|--explain" EXIT 0)

# Placeholders are flagged and hashed as they are.
inspect_golden(inspect_fingerprint_placeholders fingerprint/placeholders
  "--machine|${machines}/placeholders|fingerprint" EXIT 0)
inspect_golden(inspect_fingerprint_explain_placeholders fingerprint/explain_placeholders
  "--machine|${machines}/placeholders|fingerprint|--explain" EXIT 0)
inspect_golden(inspect_fingerprint_explain_placeholders_json fingerprint/explain_placeholders
  "--machine|${machines}/placeholders|fingerprint|--explain|--json" EXIT 0)

# Windows XP without a physical-memory image: the source fails with 5 as the module has it, and
# the NTSTATUS behind it is named beside; before Windows 8 the storage query's descriptor text is
# decoded, and shown as it was.
inspect_machine(windows_xp)
file(READ ${example_machine}/system.txt system)
string(REPLACE "WindowsVersion=10.0.19045" "WindowsVersion=5.1.2600" system "${system}")
file(WRITE ${machines}/windows_xp/system.txt "${system}")
inspect_golden(inspect_fingerprint_explain_windows_xp fingerprint/explain_windows_xp
  "--machine|${machines}/windows_xp|fingerprint|--explain" EXIT 0)
inspect_golden(inspect_fingerprint_explain_windows_xp_json fingerprint/explain_windows_xp
  "--json|--machine|${machines}/windows_xp|fingerprint|--explain" EXIT 0)

# Windows 7 without a firmware table: the identity driver's reply (firmware/identity_driver_reply.bin)
# gives it, and the size probe and the reply's offsets are shown.
inspect_machine(identity_driver)
file(READ ${example_machine}/system.txt system)
string(REPLACE "WindowsVersion=10.0.19045" "WindowsVersion=6.1.7601" system "${system}")
file(WRITE ${machines}/identity_driver/system.txt "${system}")
file(REMOVE ${machines}/identity_driver/firmware/smbios.bin)
file(WRITE ${machines}/identity_driver/identity-driver/service.txt "")
file(COPY_FILE ${firmware}/identity_driver_reply.bin ${machines}/identity_driver/identity-driver/reply.bin)
inspect_golden(inspect_fingerprint_explain_identity_driver fingerprint/explain_identity_driver
  "--machine|${machines}/identity_driver|fingerprint|--explain" EXIT 0)
inspect_golden(inspect_fingerprint_explain_identity_driver_json fingerprint/explain_identity_driver
  "--json|--machine|${machines}/identity_driver|fingerprint|--explain" EXIT 0)

# smbios FILE in both layouts; the UUID's text beside its bytes, in the table and the JSON (the
# uuid_text tests keep their names: the same answers, asked another way).
inspect_golden(inspect_smbios_example_machine fingerprint/smbios_example_machine
  "smbios|${example_machine}/firmware/smbios.bin" EXIT 0 STDERR_MATCHES "^$")
inspect_golden(inspect_smbios_example_machine_json fingerprint/smbios_example_machine
  "--json|smbios|${example_machine}/firmware/smbios.bin" EXIT 0 STDERR_MATCHES "^$")
inspect_golden(inspect_smbios_uuid_text fingerprint/smbios_example_machine
  "smbios|--|${example_machine}/firmware/smbios.bin" EXIT 0)
inspect_golden(inspect_smbios_dmidecode_dump fingerprint/smbios_dmidecode_dump
  "smbios|${firmware}/placeholders.bin" EXIT 0 STDERR_MATCHES "^$")
inspect_golden(inspect_smbios_dmidecode_dump_json fingerprint/smbios_dmidecode_dump
  "smbios|${firmware}/placeholders.bin|--json" EXIT 0 STDERR_MATCHES "^$")
inspect_golden(inspect_smbios_uuid_text_before_2_6_json fingerprint/smbios_dmidecode_dump
  "--json|smbios|${firmware}/placeholders.bin" EXIT 0)

# The longest table smbios FILE takes is the machine's: exactly 16 MiB, one byte more refused. The
# files are made here: an 'RSMB' header and the end structure (small fixtures), then filler
# ("A", listed as one structure of type 65).
set(filler_file ${CMAKE_CURRENT_BINARY_DIR}/table_filler.bin)
if(NOT EXISTS ${CMAKE_CURRENT_BINARY_DIR}/table_16mib_plus_1.bin)
  string(REPEAT "A" 16777210 filler)
  file(WRITE ${filler_file} "${filler}")
  file(WRITE ${filler_file}.1 "A")
  execute_process(COMMAND ${CMAKE_COMMAND} -E cat ${firmware}/table_16mib_head.bin ${filler_file}
                  OUTPUT_FILE ${CMAKE_CURRENT_BINARY_DIR}/table_16mib.bin COMMAND_ERROR_IS_FATAL ANY)
  execute_process(COMMAND ${CMAKE_COMMAND} -E cat ${firmware}/table_16mib_plus_1_head.bin ${filler_file}
                  ${filler_file}.1 OUTPUT_FILE ${CMAKE_CURRENT_BINARY_DIR}/table_16mib_plus_1.bin
                  COMMAND_ERROR_IS_FATAL ANY)
  file(REMOVE ${filler_file} ${filler_file}.1)
endif()
inspect_golden(inspect_smbios_table_of_16mib fingerprint/smbios_table_of_16mib
  "--json|smbios|${CMAKE_CURRENT_BINARY_DIR}/table_16mib.bin" EXIT 0)

# Files that are no firmware table: exit 1, the file named with what is wrong; with --json the
# failure's document on standard output.
file(WRITE ${CMAKE_CURRENT_BINARY_DIR}/empty.bin "")
set(bad_tables
  empty "${CMAKE_CURRENT_BINARY_DIR}/empty.bin" "\"[^\n]*empty.bin\" is empty"
  truncated_rsmb "${firmware}/truncated_rsmb.bin" "\"[^\n]*truncated_rsmb.bin\" is truncated: its 'RSMB' header gives a table of 1081 bytes, 592 follow"
  truncated_dump "${firmware}/truncated_dump.bin" "\"[^\n]*truncated_dump.bin\" is a firmware table dump, but the structure table is truncated"
  other_kind "${example_machine}/system.txt" "\"[^\n]*system.txt\" is neither a GetSystemFirmwareTable\\('RSMB'\\) answer nor a dmidecode --dump-bin file"
  missing "${CMAKE_CURRENT_BINARY_DIR}/no_such_table.bin" "cannot read \"[^\n]*no_such_table.bin\""
  folder "${example_machine}/firmware" "cannot read \"[^\n]*firmware\": it is a folder"
  table_over_16mib "${CMAKE_CURRENT_BINARY_DIR}/table_16mib_plus_1.bin" "\"[^\n]*table_16mib_plus_1.bin\" holds a table of 16777217 bytes, more than a firmware table may have \\(16777216\\)")
while(bad_tables)
  list(POP_FRONT bad_tables case file expected)
  gamification_add_host_test(NAME inspect_smbios_${case} HOST ${inspect}
    ARGS "--json|smbios|${file}" EXIT 1 STDERR_MATCHES "^gamification-inspect: ${expected}"
    JSON_EXPECT "command=smbios|||error.code=1|||error.name=input|||error.file=${file}")
endwhile()

# The command's own flag belongs to it alone.
gamification_add_host_test(NAME inspect_flag_of_another_command HOST ${inspect}
  ARGS "smbios|${example_machine}/firmware/smbios.bin|--explain" EXIT 2 STDERR_MATCHES "--explain is no option of smbios")

# The real system. Under Wine the disk readers fail and Wine answers a firmware table of its own;
# on Linux what the firmware gives depends on the rights, so only that it runs through is checked.
string(REPEAT "[0-9A-F]" 64 any_fingerprint)
string(REPEAT "[0-9A-F]" 32 any_digest)
if(CMAKE_CROSSCOMPILING)
  set(this_system_source "|||smbios source +firmware table \\(GetSystemFirmwareTable\\('RSMB'\\)\\), SMBIOS [0-9]+\\.[0-9]+|||  firmware table +ok\n|||  identity driver +not tried\n")
endif()
gamification_add_host_test(NAME inspect_fingerprint_explain_this_system HOST ${inspect}
  ARGS "fingerprint|--explain" EXIT 0
  STDOUT_MATCHES "machine +this system|||fingerprint +${any_fingerprint}\n|||disk readers|||combined digest +${any_digest}${this_system_source}")

# smbios --field NAME: one field alone, by dmidecode's keyword or the JSON member; the UUID in its
# canonical text (SMBIOS 3.2 and 2.8 store the first three fields reversed, 2.4 as they stand).
set(field_cases
  system-serial-number "${example_machine}/firmware/smbios.bin" "HW7K2M4Q19"
  baseboard_serial_number "${example_machine}/firmware/smbios.bin" "L1HF2AB03C7"
  system-uuid "${example_machine}/firmware/smbios.bin" "A2915E3C-047B-D648-A1F2-C47D09E8B315"
  processor-id "${example_machine}/firmware/smbios.bin" "A7060A00FFFBEBBF"
  system-uuid "${firmware}/not_utf8.bin" "33221100-5544-7766-8899-AABBCCDDEEFF"
  memory-part-numbers "${firmware}/placeholders.bin" "M4-2G-AM4-2G-B"
  power-supply-serial-number "${firmware}/placeholders.bin" "")
set(case_number 0)
while(field_cases)
  list(POP_FRONT field_cases field file expected)
  math(EXPR case_number "${case_number} + 1")
  gamification_add_host_test(NAME inspect_smbios_field_${case_number} HOST ${inspect}
    ARGS "smbios|--field|${field}|${file}" EXIT 0 STDOUT_MATCHES "^${expected}\n$" STDERR_MATCHES "^$")
endwhile()
gamification_add_host_test(NAME inspect_smbios_field_equals HOST ${inspect}
  ARGS "smbios|--field=chassis-asset-tag|-" INPUT ${firmware}/placeholders.bin EXIT 0 STDOUT_MATCHES "^\n$")
gamification_add_host_test(NAME inspect_smbios_unknown_field HOST ${inspect}
  ARGS "smbios|--field|bios-vendor|${example_machine}/firmware/smbios.bin" EXIT 2 STDOUT_MATCHES "^$"
  STDERR_MATCHES "^gamification-inspect: unknown field \"bios-vendor\" \\(fields: system-serial-number, [^\n]*, system-uuid, processor-id\\); try")
gamification_add_host_test(NAME inspect_smbios_field_not_json HOST ${inspect}
  ARGS "--json|smbios|--field|system-uuid|${example_machine}/firmware/smbios.bin" EXIT 2
  JSON_EXPECT "error.name=usage|||error.message=--field prints one field alone, not a JSON document")
gamification_add_host_test(NAME inspect_field_of_another_command HOST ${inspect}
  ARGS "--machine|${example_machine}|state|--field|system-uuid" EXIT 2 STDERR_MATCHES "--field is no option of state")
# After "--" an argument that looks like an option is a file.
gamification_add_host_test(NAME inspect_end_of_options HOST ${inspect}
  ARGS "smbios|--|--explain" EXIT 1 STDERR_MATCHES "^gamification-inspect: cannot read \"--explain\": ")

# Texts that are not UTF-8 are kept exactly beside their readable form: a member NAME_hex with
# their bytes. Two tables that differ only there differ in the JSON.
inspect_golden(inspect_smbios_not_utf8_json fingerprint/smbios_not_utf8
  "--json|smbios|${firmware}/not_utf8.bin" EXIT 0 STDERR_MATCHES "^$")
inspect_golden(inspect_smbios_not_utf8_table fingerprint/smbios_not_utf8
  "smbios|${firmware}/not_utf8.bin" EXIT 0 STDERR_MATCHES "^$")
# A well-formed text gets no hex member (the same document, --json after the command).
inspect_golden(inspect_smbios_utf8_has_no_hex fingerprint/smbios_not_utf8
  "smbios|--json|${firmware}/not_utf8.bin" EXIT 0 STDERR_MATCHES "^$")
