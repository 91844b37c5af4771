# What `cmake --install` puts where, by component:
#   runtime      the module (module.cmake) and, on Windows, the runtime DLLs it and the tools need
#   stand_ins    the telemetry and settings libraries beside the module, the installer program
#   tools        gamification-host and gamification-inspect, their manual pages, the docs
#   development  the public headers, package configuration and import library
#   debug        the debug information of every binary above (SplitDebug.cmake)
# The Debian packages are these components (Packaging.cmake); the Windows zip is the runtime,
# development and tools components of the product build (scripts/package).
include(GNUInstallDirs)
include(${CMAKE_CURRENT_LIST_DIR}/SplitDebug.cmake)

# The module's folder, GAMIFICATION_MODULE_DESTINATION, is set in the top CMakeLists.txt, for
# the binaries that find it too.
if(WIN32)
  set(GAMIFICATION_DOC_DESTINATION doc)
else()
  # The docs of the tools go with the tools' package, in the folder Debian names after it.
  set(GAMIFICATION_DOC_DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/gamification-tools)
  # The host loads the module by file name and the module its siblings by theirs; each finds the
  # library relative to itself, wherever the prefix lies, without LD_LIBRARY_PATH.
  file(RELATIVE_PATH program_to_libraries /${CMAKE_INSTALL_BINDIR} /${GAMIFICATION_MODULE_DESTINATION})
  set(GAMIFICATION_PROGRAM_RPATH "$ORIGIN/${program_to_libraries}")
  set(GAMIFICATION_LIBRARY_RPATH "$ORIGIN")
endif()

include(${CMAKE_CURRENT_LIST_DIR}/module.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/development.cmake)

# gamification_install_program(TARGET t COMPONENT c DESTINATION d)
function(gamification_install_program)
  cmake_parse_arguments(INSTALL "" "TARGET;COMPONENT;DESTINATION" "" ${ARGN})
  if(NOT WIN32)
    set_target_properties(${INSTALL_TARGET} PROPERTIES INSTALL_RPATH "${GAMIFICATION_PROGRAM_RPATH}")
  endif()
  install(TARGETS ${INSTALL_TARGET} RUNTIME DESTINATION ${INSTALL_DESTINATION} COMPONENT ${INSTALL_COMPONENT})
  gamification_split_debug(TARGET ${INSTALL_TARGET} COMPONENT ${INSTALL_COMPONENT} KIND executable
                           DESTINATION ${INSTALL_DESTINATION})
endfunction()

# The stand-ins: the module loads its telemetry and settings libraries from its own folder, by
# full path, so they lie beside it.
foreach(library event_manager_zorbel vtxProperty)
  if(NOT WIN32)
    set_target_properties(${library} PROPERTIES INSTALL_RPATH "${GAMIFICATION_LIBRARY_RPATH}")
  endif()
  install(TARGETS ${library}
          RUNTIME DESTINATION ${GAMIFICATION_MODULE_DESTINATION} COMPONENT stand_ins
          LIBRARY DESTINATION ${GAMIFICATION_MODULE_DESTINATION} COMPONENT stand_ins)
  gamification_split_debug(TARGET ${library} COMPONENT stand_ins KIND library
                           DESTINATION ${GAMIFICATION_MODULE_DESTINATION})
endforeach()
# The installer: an emulated machine starts it in place of the machine's (docs/machine.md); on a
# real system it is copied into an installation's setup folder.
gamification_install_program(TARGET provo COMPONENT stand_ins DESTINATION ${GAMIFICATION_INSTALLER_DESTINATION})

gamification_install_program(TARGET gamification-host COMPONENT tools DESTINATION ${CMAKE_INSTALL_BINDIR})
gamification_install_program(TARGET gamification-inspect COMPONENT tools DESTINATION ${CMAKE_INSTALL_BINDIR})

install(FILES ${PROJECT_SOURCE_DIR}/README.md DESTINATION ${GAMIFICATION_DOC_DESTINATION} COMPONENT tools)
if(WIN32)
  # The licence of the project's files and the notices of the third-party files the zip holds
  # (the runtime DLLs among them), at the top of the zip where a reader looks first.
  install(FILES ${PROJECT_SOURCE_DIR}/LICENSE ${PROJECT_SOURCE_DIR}/THIRD-PARTY-NOTICES DESTINATION . COMPONENT runtime)
endif()
# The docs, with the JSON Schemas of the support tool's documents (docs/schemas).
install(DIRECTORY ${PROJECT_SOURCE_DIR}/docs/ DESTINATION ${GAMIFICATION_DOC_DESTINATION}
        COMPONENT tools FILES_MATCHING PATTERN "*.md" PATTERN "*.schema.json")
# The example machine and events, to try the tools on: the support tool replays the machine in
# every build. On Windows they lie at the top of the folder, beside bin, where a support engineer
# who unpacks the zip finds them.
if(WIN32)
  install(DIRECTORY ${PROJECT_SOURCE_DIR}/examples/machine DESTINATION examples COMPONENT tools)
  install(FILES ${PROJECT_SOURCE_DIR}/examples/events.jsonl DESTINATION examples COMPONENT tools)
else()
  install(DIRECTORY ${PROJECT_SOURCE_DIR}/examples DESTINATION ${GAMIFICATION_DOC_DESTINATION} COMPONENT tools)
endif()

if(NOT WIN32)
  # Manual pages, made from each tool's --help (cmake/man/help_to_man.cmake) and compressed as
  # Debian keeps them; gzip -n stores neither name nor time.
  set(man_pages)
  set(man_source ${PROJECT_SOURCE_DIR}/cmake/man)
  set(summary_gamification-host "load the gamification module and drive it through its exports")
  set(summary_gamification-inspect "show what the gamification module reads on a system")
  foreach(tool gamification-host gamification-inspect)
    set(page ${CMAKE_BINARY_DIR}/man/${tool}.1)
    set(compressed ${page}.gz)
    add_custom_command(OUTPUT ${compressed}
                       COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/man
                       COMMAND ${CMAKE_COMMAND} -DPROGRAM=$<TARGET_FILE:${tool}> -DNAME=${tool}
                               "-DSUMMARY=${summary_${tool}}" -DEXTRA=${man_source}/${tool}.man.in
                               -DDOC_DIR=${CMAKE_INSTALL_PREFIX}/${GAMIFICATION_DOC_DESTINATION}
                               -DPLUGIN_DIR=${CMAKE_INSTALL_PREFIX}/${GAMIFICATION_MODULE_DESTINATION}
                               -DOUT=${page} -P ${man_source}/help_to_man.cmake
                       COMMAND gzip -9 -n -c ${page} > ${compressed}
                       DEPENDS ${tool} ${man_source}/help_to_man.cmake ${PROJECT_SOURCE_DIR}/cmake/program_help.cmake ${man_source}/${tool}.man.in
                       VERBATIM)
    list(APPEND man_pages ${compressed})
  endforeach()
  add_custom_target(gamification_man_pages ALL DEPENDS ${man_pages})
  install(FILES ${man_pages} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT tools)

  # Bash completion, made from each tool's --help (cmake/completion/help_to_completion.cmake),
  # in the folder bash-completion loads a command's completion from when it is first completed.
  set(completions)
  set(completion_source ${PROJECT_SOURCE_DIR}/cmake/completion)
  foreach(tool gamification-host gamification-inspect)
    set(completion ${CMAKE_BINARY_DIR}/completion/${tool})
    add_custom_command(OUTPUT ${completion}
                       COMMAND ${CMAKE_COMMAND} -DPROGRAM=$<TARGET_FILE:${tool}> -DNAME=${tool}
                               -DTEMPLATE=${completion_source}/completion.bash.in -DOUT=${completion}
                               -P ${completion_source}/help_to_completion.cmake
                       DEPENDS ${tool} ${completion_source}/help_to_completion.cmake ${PROJECT_SOURCE_DIR}/cmake/program_help.cmake
                               ${completion_source}/completion.bash.in
                       VERBATIM)
    list(APPEND completions ${completion})
  endforeach()
  add_custom_target(gamification_bash_completion ALL DEPENDS ${completions})
  install(FILES ${completions} DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/bash-completion/completions COMPONENT tools)
else()
  include(${CMAKE_CURRENT_LIST_DIR}/RuntimeDlls.cmake)
endif()

include(${CMAKE_CURRENT_LIST_DIR}/Packaging.cmake)
