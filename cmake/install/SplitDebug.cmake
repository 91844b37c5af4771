# Shipped binaries are installed stripped; their debug information goes to the `debug` component:
# on Linux below lib/debug/.build-id/ (the -dbg package), on Windows as NAME.debug beside where
# the binary lies. Each stripped binary carries a debug link to its debug file.

find_program(GAMIFICATION_OBJCOPY NAMES ${CMAKE_OBJCOPY} objcopy)
if(NOT WIN32)
  find_program(GAMIFICATION_READELF NAMES ${CMAKE_READELF} readelf)
endif()
if(NOT GAMIFICATION_OBJCOPY OR (NOT WIN32 AND NOT GAMIFICATION_READELF))
  message(FATAL_ERROR "objcopy and readelf of the target are needed to install; run scripts/setup")
endif()

set(GAMIFICATION_DEBUG_WORK ${CMAKE_BINARY_DIR}/debug-info)
set(GAMIFICATION_SPLIT_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/split_debug_file.cmake)
if(WIN32)
  set(GAMIFICATION_DEBUG_DESTINATION ${CMAKE_INSTALL_BINDIR})
else()
  # The folder a debugger searches by build id; not multiarch, since build ids are unique.
  set(GAMIFICATION_DEBUG_DESTINATION lib/debug)
endif()

# gamification_split_debug_file(SOURCE FILE NAME COMPONENT C KIND executable|library DESTINATION D)
# The code behind both install steps of one binary SOURCE (a path or generator expression) that
# an install rule of COMPONENT put into D.
function(gamification_split_debug_file)
  cmake_parse_arguments(SPLIT "" "SOURCE;NAME;COMPONENT;KIND;DESTINATION" "" ${ARGN})
  set(common
      "-DSOURCE=${SPLIT_SOURCE}" "-DWORK=${GAMIFICATION_DEBUG_WORK}" "-DOBJCOPY=${GAMIFICATION_OBJCOPY}")
  if(NOT WIN32)
    list(APPEND common "-DREADELF=${GAMIFICATION_READELF}")
  endif()
  string(REPLACE ";" "\" \"" common "\"${common}\"")
  install(CODE "
    execute_process(COMMAND \"${CMAKE_COMMAND}\" -DMODE=binary ${common} -DKIND=${SPLIT_KIND}
        \"-DFILE=\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${SPLIT_DESTINATION}/${SPLIT_NAME}\"
        -P \"${GAMIFICATION_SPLIT_SCRIPT}\" COMMAND_ERROR_IS_FATAL ANY)"
    COMPONENT ${SPLIT_COMPONENT})
  install(CODE "
    execute_process(COMMAND \"${CMAKE_COMMAND}\" -DMODE=debug ${common}
        \"-DDEBUG_DESTINATION=\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${GAMIFICATION_DEBUG_DESTINATION}\"
        -P \"${GAMIFICATION_SPLIT_SCRIPT}\" COMMAND_ERROR_IS_FATAL ANY)"
    COMPONENT debug)
endfunction()

# gamification_split_debug(TARGET t COMPONENT c KIND executable|library DESTINATION d)
# For a target whose install(TARGETS) rule of COMPONENT put its file into d.
function(gamification_split_debug)
  cmake_parse_arguments(SPLIT "" "TARGET;COMPONENT;KIND;DESTINATION" "" ${ARGN})
  # The installed file is the build tree's, byte for byte, before it is stripped: no RPATH is
  # rewritten at install time, which would leave build paths in its string table.
  set_target_properties(${SPLIT_TARGET} PROPERTIES BUILD_WITH_INSTALL_RPATH ON)
  gamification_split_debug_file(SOURCE "$<TARGET_FILE:${SPLIT_TARGET}>" NAME "$<TARGET_FILE_NAME:${SPLIT_TARGET}>"
                                COMPONENT ${SPLIT_COMPONENT} KIND ${SPLIT_KIND} DESTINATION ${SPLIT_DESTINATION})
endfunction()
