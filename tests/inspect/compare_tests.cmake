# The compare command (included by CMakeLists.txt, whose machines it uses): pairs of machines made
# by compare/make_machines.py, each differing in one input. The expected tables are written out
# in compare/; the uid digests in them were computed with Python's hashlib from the serials and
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
  gamification_add_host_test(NAME inspect_compare_${name} HOST ${inspect}
    ARGS "compare|${pair_${name}}" EXIT ${status}
    STDOUT_FILE ${compare_expected}/${name}.expected.txt STDERR_MATCHES "^$")
endforeach()

# The same answers as JSON (validated against docs/schemas/compare.schema.json).
gamification_add_host_test(NAME inspect_compare_twice_json HOST ${inspect}
  ARGS "--json|compare|${pair_twice}" EXIT 0
  JSON_EXPECT "command=compare|||a.folder=machines/compare/twice_a|||a.collected=ON|||a.failure=null|||a.fingerprint=${example_uid}|||b.fingerprint=${example_uid}|||hits_differ=OFF|||parameters.0.name=cid|||parameters.0.differs=OFF|||parameters.0.a.value=null|||parameters.0.a.source=random|||parameters.0.a.from=guid: drawn at random|||parameters.0.b.value=null|||parameters.0.b.source=random|||parameters.1.name=uid|||parameters.1.a.value=${example_uid}|||parameters.5.name=aiid|||differences=[]|||other_differences=[]")
gamification_add_host_test(NAME inspect_compare_memory_json HOST ${inspect}
  ARGS "--json|compare|${pair_memory}" EXIT 1
  JSON_EXPECT "hits_differ=ON|||parameters.1.name=uid|||parameters.1.differs=ON|||parameters.1.a.value=${example_uid}|||parameters.1.b.value=CD5B7FFC9EDA3CBCB0BC303B51623033E42AB116E87CDCD98F0DCE435CF26682|||parameters.1.b.source=fingerprint|||parameters.0.differs=OFF|||differences.0.changes=uid|||differences.0.part=firmware|||differences.0.input=smbios_field|||differences.0.name=memory serial numbers|||differences.0.structure.type=17|||differences.0.structure.handle=6|||differences.0.structure.field=Serial Number|||differences.0.a=3A1F0811|||differences.0.b=3A1F0812|||differences.0.placeholder.a=null|||differences.0.placeholder.b=null|||other_differences=[]")
gamification_add_host_test(NAME inspect_compare_disk_json HOST ${inspect}
  ARGS "--json|compare|${pair_disk}" EXIT 1
  JSON_EXPECT "hits_differ=ON|||parameters.1.b.value=9C5C1CBDA48462A063A24B83813E1BC868AD8FCB7669304F9C273FCEA6FCE822|||differences.0.changes=uid|||differences.0.part=disk|||differences.0.input=disk_reader|||differences.0.name=ReadSerialByStorageQuery|||differences.0.structure=null|||differences.0.a=S4EWNX0R123456A|||differences.0.b=S4EWNX0R123456B|||differences.3.name=ReadSerialByScsiMiniport|||differences.4.input=disk_serial|||differences.4.a=S4EWNX0R123456A|||differences.4.b=S4EWNX0R123456B|||other_differences=[]")
gamification_add_host_test(NAME inspect_compare_smbios_version_json HOST ${inspect}
  ARGS "--json|compare|${pair_smbios}" EXIT 0
  JSON_EXPECT "hits_differ=OFF|||parameters.1.differs=OFF|||differences=[]|||other_differences.0.changes=null|||other_differences.0.part=firmware|||other_differences.0.input=smbios_version|||other_differences.0.a=2.5|||other_differences.0.b=2.6|||other_differences.1.input=uuid_text|||other_differences.1.structure.type=1|||other_differences.1.structure.handle=1|||other_differences.1.structure.field=UUID|||other_differences.1.a=3C5E91A2-7B04-48D6-A1F2-C47D09E8B315|||other_differences.1.b=A2915E3C-047B-D648-A1F2-C47D09E8B315")
gamification_add_host_test(NAME inspect_compare_edition_json HOST ${inspect}
  ARGS "--json|compare|${pair_edition}" EXIT 1
  JSON_EXPECT "hits_differ=ON|||parameters.1.differs=OFF|||parameters.3.name=an|||parameters.3.differs=ON|||parameters.3.a.value=Free|||parameters.3.a.source=edition|||parameters.3.b.value=Pro|||parameters.3.b.from=the name of edition 3: setup.ini [Common] \"Edition\", 1 when it has none|||differences=[]|||other_differences=[]")
gamification_add_host_test(NAME inspect_compare_placeholder_json HOST ${inspect}
  ARGS "--json|compare|${pair_placeholder}" EXIT 1
  JSON_EXPECT "hits_differ=ON|||parameters.1.a.value=CD5B7FFC9EDA3CBCB0BC303B51623033E272F805099B25A33C0673C874D96964|||parameters.1.b.value=CD5B7FFC9EDA3CBCB0BC303B516230337A9D2833E4235694786E04EA2A26C108|||differences.0.name=baseboard asset tag|||differences.0.structure.type=2|||differences.0.structure.handle=2|||differences.0.structure.field=Asset Tag|||differences.0.a=Default string|||differences.0.b=To Be Filled By O.E.M.|||differences.0.placeholder.a=a text firmware makers leave in place of a value|||differences.0.placeholder.b=a text firmware makers leave in place of a value")
gamification_add_host_test(NAME inspect_compare_language_json HOST ${inspect}
  ARGS "--json|compare|machines/compare/language_a|machines/compare/language_b" EXIT 1
  JSON_EXPECT "hits_differ=ON|||parameters.1.differs=OFF|||parameters.2.name=ul|||parameters.2.differs=ON|||parameters.2.a.value=de-DE|||parameters.2.a.source=settings|||parameters.2.b.value=fr-FR|||parameters.2.b.source=settings|||differences=[]|||other_differences=[]")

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
gamification_add_host_test(NAME inspect_compare_without_installation_json HOST ${inspect}
  ARGS "--json|compare|machines/compare/twice_a|machines/no_installation" EXIT 1
  JSON_EXPECT "a.collected=ON|||b.collected=OFF|||b.failure=the installation is not in the registry|||hits_differ=ON|||parameters.0.differs=ON|||parameters.0.a.source=random|||parameters.0.b.value=null|||parameters.0.b.source=not_collected|||parameters.1.differs=ON|||differences=[]|||other_differences=[]")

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
