# Registry folders that are not absolute: the installation is not found there, as if the value
# were missing, so nothing is read or started relative to the tool's current folder. (Under Wine's
# real registry: tests/host/wine_relative_folder.cmake.)
set(relative_folders "empty=" "relative=Vantor" "drive_relative=C:Vantor" "rooted=\\\\Vantor")
foreach(entry IN LISTS relative_folders)
  string(REGEX MATCH "^[^=]*" kind "${entry}")
  string(REGEX REPLACE "^[^=]*=" "" folder "${entry}")
  inspect_machine(program_folder_${kind})
  string(REPLACE "\"ProgramFolder\"=\"C:\\\\Program Files\\\\Vantor\"" "\"ProgramFolder\"=\"${folder}\""
         registry "${example_registry}")
  string(REGEX REPLACE "\"SetupFolder\"=\"[^\"]*\"\n" "" registry "${registry}")
  if(registry STREQUAL example_registry)
    message(FATAL_ERROR "the example machine's registry no longer has the program folder this test replaces")
  endif()
  file(WRITE ${machines}/program_folder_${kind}/registry.reg "${registry}")
  gamification_add_host_test(NAME inspect_state_program_folder_${kind} HOST ${inspect}
    ARGS "--machine|${machines}/program_folder_${kind}|--json|state" EXIT 1
    JSON_EXPECT "loaded=OFF|||installation.found=OFF|||installer=null|||state_file=null")
endforeach()
