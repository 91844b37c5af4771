# The module: libgamification.so into the library folder, gamification.dll beside the programs
# with its import library in the library folder.
if(NOT WIN32)
  set_target_properties(gamification PROPERTIES INSTALL_RPATH "${GAMIFICATION_LIBRARY_RPATH}")
endif()
install(TARGETS gamification
        RUNTIME DESTINATION ${GAMIFICATION_MODULE_DESTINATION} COMPONENT runtime
        LIBRARY DESTINATION ${GAMIFICATION_MODULE_DESTINATION} COMPONENT runtime
        ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT development)
gamification_split_debug(TARGET gamification COMPONENT runtime KIND library
                         DESTINATION ${GAMIFICATION_MODULE_DESTINATION})
