# Every Windows program of the build carries the application manifest cmake/program.manifest
# (it runs as invoked, without virtualization, and knows the Windows versions from Vista to 11):
# the programs are found once every folder is read, so that a new one needs no entry of its own.
#
#   gamification_add_manifests(${PROJECT_SOURCE_DIR})   at the end of the top CMakeLists.txt

set(GAMIFICATION_MANIFEST_FILE ${CMAKE_CURRENT_LIST_DIR}/program.manifest)
set(gamification_manifest_script ${PROJECT_BINARY_DIR}/generated/manifest/program_manifest.rc)
configure_file(${CMAKE_CURRENT_LIST_DIR}/manifest.rc.in ${gamification_manifest_script} @ONLY)

function(gamification_add_manifests directory)
  if(NOT WIN32)
    return()
  endif()
  get_property(targets DIRECTORY ${directory} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    if(type STREQUAL "EXECUTABLE")
      target_sources(${target} PRIVATE ${gamification_manifest_script})
      # The resource compiler reads the manifest; an edit of it builds the script again.
      set_source_files_properties(${gamification_manifest_script} TARGET_DIRECTORY ${target}
                                  PROPERTIES OBJECT_DEPENDS ${GAMIFICATION_MANIFEST_FILE})
    endif()
  endforeach()
  get_property(subdirectories DIRECTORY ${directory} PROPERTY SUBDIRECTORIES)
  foreach(subdirectory IN LISTS subdirectories)
    gamification_add_manifests(${subdirectory})
  endforeach()
endfunction()
