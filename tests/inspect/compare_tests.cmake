# The compare command (included by CMakeLists.txt, whose machines it uses): pairs of machines made
# by compare/make_machines.py, each differing in one input. The answers, tables and JSON, are
# golden files in compare/ (inspect_golden); the uid digests in them were computed with Python's hashlib from the serials and
# texts the pairs hold. Machines are named relative to the test's folder, so that the tables
# read the same on Linux and under Wine.
find_package(Python3 REQUIRED COMPONENTS Interpreter)
set(compare_expected ${CMAKE_CURRENT_SOURCE_DIR}/compare)
execute_process(COMMAND ${Python3_EXECUTABLE} ${compare_expected}/make_machines.py ${example_machine} ${machines}/compare
                RESULT_VARIABLE made)
if(NOT made EQUAL 0)
  message(FATAL_ERROR "compare/make_machines.py failed (${made})")
endif()
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${compare_expected}/make_machines.py)

set(pair_twice "machines/compare/twice_a|machines/compare/twice_b")
set(pair_memory "machines/compare/memory_a|machines/compare/memory_b")
set(pair_disk "machines/compare/disk_a|machines/compare/disk_b")
set(pair_smbios "machines/compare/smbios25|machines/compare/smbios26")
set(pair_edition "machines/compare/edition_a|machines/compare/edition_b")
set(pair_placeholder "machines/compare/placeholder_a|machines/compare/placeholder_b")
set(example_uid CD5B7FFC9EDA3CBCB0BC303B5162303368AD8FCB7669304F9C273FCEA6FCE822)

# The tables, whole, and the exit status as cmp answers it.
foreach(pair twice:0 memory:1 disk:1 smbios:0 edition:1 placeholder:1)
  string(REPLACE ":" ";" pair "${pair}")
  list(GET pair 0 name)
  list(GET pair 1 status)
  inspect_golden(inspect_compare_${name} compare/${name} "compare|${pair_${name}}" EXIT ${status}
    STDERR_MATCHES "^$")
endforeach()

# The same answers as JSON (validated against docs/schemas/compare.schema.json), and those of two
# more pairs.
inspect_golden(inspect_compare_twice_json compare/twice
  "--json|compare|${pair_twice}" EXIT 0 STDERR_MATCHES "^$")
inspect_golden(inspect_compare_memory_json compare/memory
  "--json|compare|${pair_memory}" EXIT 1 STDERR_MATCHES "^$")
inspect_golden(inspect_compare_disk_json compare/disk
  "--json|compare|${pair_disk}" EXIT 1 STDERR_MATCHES "^$")
inspect_golden(inspect_compare_smbios_version_json compare/smbios
  "--json|compare|${pair_smbios}" EXIT 0 STDERR_MATCHES "^$")
inspect_golden(inspect_compare_edition_json compare/edition
  "--json|compare|${pair_edition}" EXIT 1 STDERR_MATCHES "^$")
inspect_golden(inspect_compare_placeholder_json compare/placeholder
  "--json|compare|${pair_placeholder}" EXIT 1 STDERR_MATCHES "^$")
inspect_golden(inspect_compare_language_json compare/language
  "--json|compare|machines/compare/language_a|machines/compare/language_b" EXIT 1 STDERR_MATCHES "^$")

# A machine that cannot be used is neither "equal" nor "differ"; nor is a bad command line.
gamification_add_host_test(NAME inspect_compare_unusable_machine HOST ${inspect}
  ARGS "--json|compare|machines/compare/twice_a|machines/compare/no_such_machine" EXIT 4
  JSON_EXPECT "command=compare|||error.code=4|||error.name=machine"
  STDERR_MATCHES "^gamification-inspect: machine: [^\n]*no_such_machine: is not a machine folder\n$")
gamification_add_host_test(NAME inspect_compare_needs_two HOST ${inspect}
  ARGS "compare|machines/compare/twice_a" EXIT 2 STDERR_MATCHES "compare needs A B")
gamification_add_host_test(NAME inspect_compare_refuses_machine_option HOST ${inspect}
  ARGS "--machine|machines/compare/twice_a|compare|${pair_twice}" EXIT 2
  STDERR_MATCHES "--machine is no option of compare")

# A machine whose setup information is not collected sends no hit: every parameter differs, and
# its fields, which it does not have, are not listed.
inspect_golden(inspect_compare_without_installation_json compare/without_installation
  "--json|compare|machines/compare/twice_a|machines/no_installation" EXIT 1 STDERR_MATCHES "^$")

# Two captures of the example machine taken one after the other, and two of this system.
add_test(NAME inspect_compare_two_captures
  COMMAND ${CMAKE_COMMAND} -DINSPECT=${inspect} "-DEMULATOR=${CMAKE_CROSSCOMPILING_EMULATOR}"
          -DMACHINE=${example_machine} -DWORK=${CMAKE_CURRENT_BINARY_DIR}/compare_captures
          -P ${CMAKE_CURRENT_SOURCE_DIR}/compare_captures.cmake)
set_tests_properties(inspect_compare_two_captures PROPERTIES TIMEOUT 600)
add_test(NAME inspect_compare_two_captures_of_this_system
  COMMAND ${CMAKE_COMMAND} -DINSPECT=${inspect} "-DEMULATOR=${CMAKE_CROSSCOMPILING_EMULATOR}"
          -DWORK=${CMAKE_CURRENT_BINARY_DIR}/compare_system_captures
          -P ${CMAKE_CURRENT_SOURCE_DIR}/compare_captures.cmake)
set_tests_properties(inspect_compare_two_captures_of_this_system PROPERTIES TIMEOUT 600)
