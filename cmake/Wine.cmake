# Tests of the Windows build run through Wine, in a private prefix inside the build tree.
#
# The emulator script creates the prefix on first use (under a lock, so parallel tests wait for
# one creation), keeps Wine quiet and stops it from asking for Mono or Gecko.

set(GAMIFICATION_WINE_PREFIX ${CMAKE_BINARY_DIR}/wine-prefix)
set(GAMIFICATION_WINE_RUN ${CMAKE_BINARY_DIR}/wine-run)

# The fallback search path is a folder holding the shipped runtime DLLs alone (bin holds the
# build's other DLLs too, which a test may leave out on purpose), never the toolchain's thread
# library DLL, which does not load on Windows XP: a program run from elsewhere must not
# pass on a runtime that is not shipped.
set(GAMIFICATION_RUNTIME_DIR ${CMAKE_BINARY_DIR}/runtime-dlls)
string(REPLACE "/" "\\\\" GAMIFICATION_WINE_PATH "Z:${GAMIFICATION_RUNTIME_DIR}")
configure_file(${CMAKE_CURRENT_LIST_DIR}/wine-run.in ${GAMIFICATION_WINE_RUN}
               FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
                                WORLD_READ WORLD_EXECUTE
               @ONLY)
set(CMAKE_CROSSCOMPILING_EMULATOR ${GAMIFICATION_WINE_RUN})

# The shared C++ runtime lies beside the binaries: exceptions and shared pointers cross DLLs, so
# every binary of the build must use the same one. The thread library is built (runtime/).
foreach(dll ${GAMIFICATION_COMPILER_RUNTIME_DLLS})
  find_file(GAMIFICATION_RUNTIME_${dll} ${dll} PATHS ${MINGW_COMPILER_RUNTIME_DIR} NO_DEFAULT_PATH
            NO_CMAKE_FIND_ROOT_PATH)
  if(NOT GAMIFICATION_RUNTIME_${dll})
    message(FATAL_ERROR "mingw runtime ${dll} not found in ${MINGW_COMPILER_RUNTIME_DIR}; run scripts/setup")
  endif()
  file(COPY ${GAMIFICATION_RUNTIME_${dll}} DESTINATION ${CMAKE_BINARY_DIR}/bin)
  file(COPY ${GAMIFICATION_RUNTIME_${dll}} DESTINATION ${GAMIFICATION_RUNTIME_DIR})
endforeach()
