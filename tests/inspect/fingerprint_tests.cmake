# The fingerprint and smbios commands (included by CMakeLists.txt, whose machines and helpers
# they use). Expected digests are written out: the example machine's were computed independently
# (tests/fingerprint/example_machine_test.cpp), those of firmware/placeholders.bin with Python's
# hashlib from the texts make_fixtures.py puts in it.
set(firmware ${CMAKE_CURRENT_SOURCE_DIR}/firmware)
set(example_fingerprint CD5B7FFC9EDA3CBCB0BC303B5162303368AD8FCB7669304F9C273FCEA6FCE822)
set(example_combined D7B8545BDAB4F477CBF1E373F1A980E2)
string(REPEAT 0 64 zero_fingerprint)
string(REPEAT 0 32 zero_digest)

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
# MD5("AAAAAAAAAAAA"), then the firmware digest of placeholders.bin.
set(placeholders_disk_digest 02737E4E8C87D7466B623C1F844FDD71)
set(placeholders_firmware_digest 53E9B2766ABAFEC68DCC74437BDF3B2E)

gamification_add_host_test(NAME inspect_fingerprint_example_machine HOST ${inspect}
  ARGS "--machine|${example_machine}|fingerprint" EXIT 0
  STDOUT_MATCHES "^${example_fingerprint}\n$" STDERR_MATCHES "^$")
gamification_add_host_test(NAME inspect_fingerprint_explain_example_machine HOST ${inspect}
  ARGS "--machine|${example_machine}|fingerprint|--explain" EXIT 0
  STDOUT_MATCHES "fingerprint +${example_fingerprint}\n|||GetVolumeNameForVolumeMountPointW +ok  \"..\\?.Volume{7c1a5f02-3b2e-4d6f-9a80-1c2d3e4f5a6b}.\"|||IOCTL_STORAGE_GET_DEVICE_NUMBER +ok|||disk readers \\(disk 0\\)|||  ReadSerialByScsiMiniport +ok  \"S4EWNX0R123456A\"|||disk serial +\"S4EWNX0R123456A\"  \\(ReadSerialByStorageQuery, 4 of 4 votes\\)\n|||disk digest +CD5B7FFC9EDA3CBCB0BC303B51623033\n|||smbios source +firmware table \\(GetSystemFirmwareTable\\('RSMB'\\)\\), SMBIOS 3.2, 1081 bytes|||  firmware table +ok\n    RSMB header +calling method 0, SMBIOS 3.2, DMI revision 0, table length 1081, answer of 1089 bytes\n  physical memory +not tried\n  identity driver +not tried\n|||memory devices \\(concatenated below in this order\\)\n  handle 0x0005\n    part number +\"KM4D3200-16G1\"\n    serial number +\"3A1F07C2\"\n    asset tag +\"IT-004217-M1\"\n  handle 0x0006\n|||  handle 0x0008\n    part number +\"KM4D3200-16G1\"\n    serial number +\"3A2B9F06\"\n|||  system serial number +\"HW7K2M4Q19\"\n|||  memory serial numbers +\"3A1F07C23A1F08113A2B9E403A2B9F06\"\n|||  power-supply asset tag +\"IT-004217-PSU\"\n|||  system UUID +3C5E91A27B0448D6A1F2C47D09E8B315\n|||  processor ID +A7060A00FFFBEBBF\n|||firmware digest +68AD8FCB7669304F9C273FCEA6FCE822\n|||combined digest +${example_combined}|||placeholders +none\n")
gamification_add_host_test(NAME inspect_fingerprint_explain_example_machine_json HOST ${inspect}
  ARGS "--json|--machine|${example_machine}|fingerprint|--explain" EXIT 0
  JSON_EXPECT "schema=1|||command=fingerprint|||machine.emulated=ON|||fingerprint=${example_fingerprint}|||disk_digest=CD5B7FFC9EDA3CBCB0BC303B51623033|||firmware_digest=68AD8FCB7669304F9C273FCEA6FCE822|||combined_digest=${example_combined}|||disk_input=ON|||firmware_input=ON|||explanation.system_disk.status=0|||explanation.system_disk.disk_number=0|||explanation.system_disk.steps.system_directory.text=C:\\Windows\\system32|||explanation.system_disk.steps.open.path=\\\\?\\Volume{7c1a5f02-3b2e-4d6f-9a80-1c2d3e4f5a6b}|||explanation.disk_readers.0.name=ReadSerialByStorageQuery|||explanation.disk_readers.0.text=S4EWNX0R123456A|||explanation.disk_readers.3.status=0|||explanation.disk_readers.3.votes=4|||explanation.disk_serial.text=S4EWNX0R123456A|||explanation.disk_serial.reader=ReadSerialByStorageQuery|||explanation.smbios.windows_version.text=10.0.19045|||explanation.smbios.status=0|||explanation.smbios.source=firmware_table|||explanation.smbios.version=3.2|||explanation.smbios.table_length=1081|||explanation.smbios.sources.0.status=0|||explanation.smbios.sources.0.found.major=3|||explanation.smbios.sources.0.found.minor=2|||explanation.smbios.sources.0.found.table_length=1081|||explanation.smbios.sources.0.found.answer_size=1089|||explanation.smbios.sources.1.status=null|||explanation.smbios.sources.1.found=null|||explanation.smbios.sources.2.status=null|||explanation.smbios.memory_devices.0.handle=5|||explanation.smbios.memory_devices.0.serial_number=3A1F07C2|||explanation.smbios.memory_devices.3.asset_tag=IT-004217-M4|||explanation.disk_readers.0.raw_text=S4EWNX0R123456A|||explanation.disk_readers.0.decoded=OFF|||explanation.identity.system_serial_number=HW7K2M4Q19|||explanation.identity.memory_part_numbers=KM4D3200-16G1KM4D3200-16G1KM4D3200-16G1KM4D3200-16G1|||explanation.identity.system_uuid=3C5E91A27B0448D6A1F2C47D09E8B315|||explanation.identity.processor_id=A7060A00FFFBEBBF|||explanation.placeholders=[]")
gamification_add_host_test(NAME inspect_fingerprint_example_machine_json HOST ${inspect}
  ARGS "--json|--machine|${example_machine}|fingerprint" EXIT 0
  JSON_EXPECT "command=fingerprint|||fingerprint=${example_fingerprint}|||combined_digest=${example_combined}|||disk_input=ON|||firmware_input=ON|||explanation=null")

# Nothing found: the 64 zeros the setup information sends, and a note why.
gamification_add_host_test(NAME inspect_fingerprint_no_identity HOST ${inspect}
  ARGS "--machine|${machines}/no_identity|fingerprint" EXIT 0
  STDOUT_MATCHES "^${zero_fingerprint}\n$"
  STDERR_MATCHES "no disk serial and no SMBIOS table were found: the setup information sends these 64 zeros")
gamification_add_host_test(NAME inspect_fingerprint_explain_no_identity HOST ${inspect}
  ARGS "--machine|${machines}/no_identity|fingerprint|--explain" EXIT 0
  STDOUT_MATCHES "fingerprint +${zero_fingerprint}\n|||  ReadSerialByStorageQuery +error 2 ERROR_FILE_NOT_FOUND: The system cannot find the file specified.\n|||disk serial +\\(none: no reader gave a serial\\)|||disk digest +${zero_digest}  \\(no input|||smbios source +none: every source failed, last with error 1060 ERROR_SERVICE_DOES_NOT_EXIST: The specified service does not exist as an installed service.\n|||  firmware table +error 2 ERROR_FILE_NOT_FOUND: The system cannot find the file specified.\n  physical memory +not tried\n  identity driver +error 1060 ERROR_SERVICE_DOES_NOT_EXIST: The specified service does not exist as an installed service.\n|||  system UUID +\\(none: no table was read\\)|||firmware digest +${zero_digest}  \\(no input")
gamification_add_host_test(NAME inspect_fingerprint_explain_no_identity_json HOST ${inspect}
  ARGS "--machine|${machines}/no_identity|--json|fingerprint|--explain" EXIT 0
  JSON_EXPECT "fingerprint=${zero_fingerprint}|||disk_input=OFF|||firmware_input=OFF|||combined_digest=70BC8F4B72A86921468BF8E8441DCE51|||explanation.disk_readers.0.status=2|||explanation.disk_readers.0.text=null|||explanation.disk_serial.text=|||explanation.disk_serial.reader=null|||explanation.smbios.status=1060|||explanation.smbios.source=null|||explanation.smbios.version=null|||explanation.smbios.sources.0.status=2|||explanation.smbios.sources.2.status=1060|||explanation.identity.system_serial_number=|||explanation.identity.system_uuid=null|||explanation.identity.processor_id=null")

# Placeholders are flagged and hashed as they are.
gamification_add_host_test(NAME inspect_fingerprint_placeholders HOST ${inspect}
  ARGS "--machine|${machines}/placeholders|fingerprint" EXIT 0
  STDOUT_MATCHES "^${placeholders_disk_digest}${placeholders_firmware_digest}\n$")
gamification_add_host_test(NAME inspect_fingerprint_explain_placeholders HOST ${inspect}
  ARGS "--machine|${machines}/placeholders|fingerprint|--explain" EXIT 0
  STDOUT_MATCHES "fingerprint +${placeholders_disk_digest}${placeholders_firmware_digest}\n|||  ReadSerialBySmartIdentify +error 1 ERROR_INVALID_FUNCTION: Incorrect function.\n|||disk serial +\"AAAAAAAAAAAA\"  \\(ReadSerialByStorageQuery, 1 of 4 votes\\)  <- placeholder: one character repeated\n|||smbios source +firmware table [^\n]*SMBIOS 2.4, 458 bytes|||  system serial number +\"To Be Filled By O.E.M.\"  <- placeholder|||  baseboard serial number +\"BB-77X1Q\"\n|||  baseboard asset tag +\"Default string\"  <- placeholder|||  handle 0x1100\n    part number +\"M4-2G-A\"\n    serial number +\"12345678\"  <- placeholder: a run of consecutive digits\n    asset tag +\"Not Specified\"  <- placeholder: a text firmware makers leave in place of a value\n  handle 0x1101\n    part number +\"M4-2G-B\"\n    serial number +\"9ABCDEF0\"\n|||  memory serial numbers +\"123456789ABCDEF0\"  <- holds placeholders of the memory devices 0x1100\n  memory asset tags +\"Not SpecifiedNot Specified\"  <- holds placeholders of the memory devices 0x1100, 0x1101\n|||  system UUID +FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF  <- placeholder: all FF|||  processor ID +C3060300FFFBEBBF\n|||placeholders +8, marked above")
gamification_add_host_test(NAME inspect_fingerprint_explain_placeholders_json HOST ${inspect}
  ARGS "--machine|${machines}/placeholders|fingerprint|--explain|--json" EXIT 0
  JSON_EXPECT "disk_digest=${placeholders_disk_digest}|||firmware_digest=${placeholders_firmware_digest}|||explanation.placeholders.0.field=disk_serial|||explanation.placeholders.0.value=AAAAAAAAAAAA|||explanation.placeholders.1.field=system_serial_number|||explanation.placeholders.1.value=To Be Filled By O.E.M.|||explanation.placeholders.2.field=baseboard_asset_tag|||explanation.placeholders.3.field=chassis_serial_number|||explanation.placeholders.0.device=null|||explanation.placeholders.4.field=memory_serial_numbers|||explanation.placeholders.4.value=12345678|||explanation.placeholders.4.device=4352|||explanation.placeholders.5.field=memory_asset_tags|||explanation.placeholders.5.value=Not Specified|||explanation.placeholders.5.device=4352|||explanation.placeholders.6.field=memory_asset_tags|||explanation.placeholders.6.device=4353|||explanation.placeholders.7.field=system_uuid|||explanation.placeholders.7.value=FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF")

# Windows XP without a physical-memory image: the source fails with 5 as the module has it, and
# the NTSTATUS behind it is named beside; before Windows 8 the storage query's descriptor text is
# decoded, and shown as it was.
inspect_machine(windows_xp)
file(READ ${example_machine}/system.txt system)
string(REPLACE "WindowsVersion=10.0.19045" "WindowsVersion=5.1.2600" system "${system}")
file(WRITE ${machines}/windows_xp/system.txt "${system}")
gamification_add_host_test(NAME inspect_fingerprint_explain_windows_xp HOST ${inspect}
  ARGS "--machine|${machines}/windows_xp|fingerprint|--explain" EXIT 0
  STDOUT_MATCHES "  ReadSerialByStorageQuery +ok  \"4SWEXNR0214365\"  1 vote\\(s\\)\n    descriptor text +\"S4EWNX0R123456A\"  \\(at offset 40, before Windows 8 decoded into the text above\\)\n|||  firmware table +not tried\n  physical memory +error 5 ERROR_ACCESS_DENIED: Access is denied.  \\(NtOpenSection answered 0xC0000034 STATUS_OBJECT_NAME_NOT_FOUND: Object Name not found.\\)\n  identity driver +error 1060 ERROR_SERVICE_DOES_NOT_EXIST")
gamification_add_host_test(NAME inspect_fingerprint_explain_windows_xp_json HOST ${inspect}
  ARGS "--json|--machine|${machines}/windows_xp|fingerprint|--explain" EXIT 0
  JSON_EXPECT "explanation.disk_readers.0.text=4SWEXNR0214365|||explanation.disk_readers.0.raw_text=S4EWNX0R123456A|||explanation.disk_readers.0.decoded=ON|||explanation.disk_readers.0.serial_offset=40|||explanation.smbios.sources.1.status=5|||explanation.smbios.sources.1.found.open_ntstatus=3221225524|||explanation.smbios.sources.1.found.open_ntstatus_text=0xC0000034 STATUS_OBJECT_NAME_NOT_FOUND: Object Name not found.|||explanation.smbios.sources.1.found.entry_point_address=null|||explanation.smbios.sources.2.found=null")

# Windows 7 without a firmware table: the identity driver's reply (firmware/identity_driver_reply.bin)
# gives it, and the size probe and the reply's offsets are shown.
inspect_machine(identity_driver)
file(READ ${example_machine}/system.txt system)
string(REPLACE "WindowsVersion=10.0.19045" "WindowsVersion=6.1.7601" system "${system}")
file(WRITE ${machines}/identity_driver/system.txt "${system}")
file(REMOVE ${machines}/identity_driver/firmware/smbios.bin)
file(WRITE ${machines}/identity_driver/identity-driver/service.txt "")
file(COPY_FILE ${firmware}/identity_driver_reply.bin ${machines}/identity_driver/identity-driver/reply.bin)
gamification_add_host_test(NAME inspect_fingerprint_explain_identity_driver HOST ${inspect}
  ARGS "--machine|${machines}/identity_driver|fingerprint|--explain" EXIT 0
  STDOUT_MATCHES "fingerprint +${example_fingerprint}\n|||smbios source +identity driver \\(service vtxHWID, device [^\n]*VtxHWID\\), SMBIOS 3.2, 1081 bytes\n  firmware table +error 2 ERROR_FILE_NOT_FOUND[^\n]*\n  physical memory +not tried\n  identity driver +ok\n    size probe +reply size 1124, 12 bytes returned with error 234 ERROR_MORE_DATA: More data is available.\n    reply +table at 12 \\+ 31, 1081 bytes, SMBIOS 3.2 in the entry point at 12\n")
gamification_add_host_test(NAME inspect_fingerprint_explain_identity_driver_json HOST ${inspect}
  ARGS "--json|--machine|${machines}/identity_driver|fingerprint|--explain" EXIT 0
  JSON_EXPECT "fingerprint=${example_fingerprint}|||explanation.smbios.source=identity_driver|||explanation.smbios.sources.0.found=null|||explanation.smbios.sources.2.found.probe_status=234|||explanation.smbios.sources.2.found.probe_returned=12|||explanation.smbios.sources.2.found.reply_size=1124|||explanation.smbios.sources.2.found.table_offset=31|||explanation.smbios.sources.2.found.table_length=1081|||explanation.smbios.sources.2.found.major=3|||explanation.smbios.sources.2.found.minor=2")

# smbios FILE in both layouts.
gamification_add_host_test(NAME inspect_smbios_example_machine HOST ${inspect}
  ARGS "smbios|${example_machine}/firmware/smbios.bin" EXIT 0
  STDOUT_MATCHES "layout +GetSystemFirmwareTable\\('RSMB'\\) answer|||smbios version +3.2\n|||table length +1081 bytes|||structures +12: types 0 1 2 3 4 17 17 17 17 22 39 127\n|||  chassis serial number +\"HW7K2M4Q19\"|||  battery serial number +\"BT0417552\"|||firmware digest +68AD8FCB7669304F9C273FCEA6FCE822 |||placeholders +none")
gamification_add_host_test(NAME inspect_smbios_example_machine_json HOST ${inspect}
  ARGS "--json|smbios|${example_machine}/firmware/smbios.bin" EXIT 0
  JSON_EXPECT "schema=1|||command=smbios|||file=${example_machine}/firmware/smbios.bin|||layout=rsmb|||version=3.2|||major=3|||minor=2|||table_length=1081|||structure_count=12|||structure_types.0=0|||structure_types.5=17|||structure_types.9=22|||structure_types.11=127|||identity.processor_serial_number=0A06A7-5C21-77F3|||identity.power_supply_model_part_number=PSU-65W-C2|||identity.system_uuid=3C5E91A27B0448D6A1F2C47D09E8B315|||firmware_digest=68AD8FCB7669304F9C273FCEA6FCE822|||placeholders=[]")
gamification_add_host_test(NAME inspect_smbios_dmidecode_dump HOST ${inspect}
  ARGS "smbios|${firmware}/placeholders.bin" EXIT 0
  STDOUT_MATCHES "layout +dmidecode --dump-bin|||smbios version +2.4\n|||structures +7: types 1 2 3 4 17 17 127\n|||  chassis serial number +\"Chassis Serial Number\"  <- placeholder|||  memory part numbers +\"M4-2G-AM4-2G-B\"\n|||firmware digest +${placeholders_firmware_digest} |||placeholders +7, marked above")
gamification_add_host_test(NAME inspect_smbios_dmidecode_dump_json HOST ${inspect}
  ARGS "smbios|${firmware}/placeholders.bin|--json" EXIT 0
  JSON_EXPECT "layout=dmidecode|||version=2.4|||table_length=458|||structure_count=7|||structure_types.4=17|||identity.system_serial_number=To Be Filled By O.E.M.|||identity.chassis_asset_tag=|||identity.memory_serial_numbers=123456789ABCDEF0|||identity.processor_id=C3060300FFFBEBBF|||firmware_digest=${placeholders_firmware_digest}|||placeholders.0.field=system_serial_number|||placeholders.3.field=memory_serial_numbers|||placeholders.3.device=4352|||placeholders.6.field=system_uuid")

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
gamification_add_host_test(NAME inspect_smbios_table_of_16mib HOST ${inspect}
  ARGS "--json|smbios|${CMAKE_CURRENT_BINARY_DIR}/table_16mib.bin" EXIT 0
  JSON_EXPECT "layout=rsmb|||version=3.2|||table_length=16777216|||structure_count=2|||structure_types.0=127|||structure_types.1=65")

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
# The UUID's text beside its bytes, in the table and the JSON.
gamification_add_host_test(NAME inspect_smbios_uuid_text HOST ${inspect}
  ARGS "smbios|${example_machine}/firmware/smbios.bin" EXIT 0
  STDOUT_MATCHES "\n  system UUID +3C5E91A27B0448D6A1F2C47D09E8B315\n  system UUID, as text +A2915E3C-047B-D648-A1F2-C47D09E8B315\n")
gamification_add_host_test(NAME inspect_smbios_uuid_text_before_2_6_json HOST ${inspect}
  ARGS "--json|smbios|${firmware}/placeholders.bin" EXIT 0
  JSON_EXPECT "identity.system_uuid=FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF|||identity.system_uuid_text=FFFFFFFF-FFFF-FFFF-FFFF-FFFFFFFFFFFF")
# After "--" an argument that looks like an option is a file.
gamification_add_host_test(NAME inspect_end_of_options HOST ${inspect}
  ARGS "smbios|--|--explain" EXIT 1 STDERR_MATCHES "^gamification-inspect: cannot read \"--explain\": ")

# Texts that are not UTF-8 are kept exactly beside their readable form: a member NAME_hex with
# their bytes. Two tables that differ only there differ in the JSON.
gamification_add_host_test(NAME inspect_smbios_not_utf8_json HOST ${inspect}
  ARGS "--json|smbios|${firmware}/not_utf8.bin" EXIT 0
  JSON_EXPECT "version=2.8|||identity.system_serial_number_hex=534E2DFFFE2D3031|||identity.memory_serial_numbers_hex=C44231324F4B37|||identity.system_uuid_text=33221100-5544-7766-8899-AABBCCDDEEFF"
  STDOUT_MATCHES "\"system_serial_number\": \"SN-[^\"]+-01\",\n    \"system_serial_number_hex\"")
gamification_add_host_test(NAME inspect_smbios_not_utf8_table HOST ${inspect}
  ARGS "smbios|${firmware}/not_utf8.bin" EXIT 0
  STDOUT_MATCHES "  system serial number +\"SN-<byte 0xFF><byte 0xFE>-01\"\n|||  memory serial numbers +\"<byte 0xC4>B12OK7\"\n")
# A well-formed text gets no hex member.
gamification_add_host_test(NAME inspect_smbios_utf8_has_no_hex HOST ${inspect}
  ARGS "--json|smbios|${firmware}/not_utf8.bin" EXIT 0 STDOUT_MATCHES "\"baseboard_serial_number\": \"\",\n    \"baseboard_asset_tag\""
  STDERR_MATCHES "^$")
