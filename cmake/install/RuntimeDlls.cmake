# The runtime DLLs of the Windows build (the C++ runtime and its threads) that the module, its
# siblings and the tools import from the build's bin folder, installed beside them, stripped,
# with their debug files in the debug component like every other binary.
find_program(GAMIFICATION_OBJDUMP NAMES ${CMAKE_OBJDUMP} objdump)
if(NOT GAMIFICATION_OBJDUMP)
  message(FATAL_ERROR "objdump of the target is needed to find the runtime DLLs; run scripts/setup")
endif()
set(seeds)
foreach(target gamification event_manager_zorbel vtxProperty gamification-host gamification-inspect)
  list(APPEND seeds "$<TARGET_FILE:${target}>")
endforeach()
foreach(mode binary debug)
  if(mode STREQUAL "binary")
    set(component runtime)
  else()
    set(component debug)
  endif()
  install(CODE "
    set(GAMIFICATION_DLL_MODE ${mode})
    set(GAMIFICATION_DLL_SEEDS \"${seeds}\")
    set(GAMIFICATION_DLL_FOLDER \"${CMAKE_RUNTIME_OUTPUT_DIRECTORY}\")
    set(GAMIFICATION_OBJDUMP \"${GAMIFICATION_OBJDUMP}\")
    set(GAMIFICATION_OBJCOPY \"${GAMIFICATION_OBJCOPY}\")
    set(GAMIFICATION_DEBUG_WORK \"${GAMIFICATION_DEBUG_WORK}\")
    set(GAMIFICATION_SPLIT_SCRIPT \"${GAMIFICATION_SPLIT_SCRIPT}\")
    set(GAMIFICATION_BIN_DESTINATION \"${CMAKE_INSTALL_BINDIR}\")
    include(\"${CMAKE_CURRENT_LIST_DIR}/runtime_dlls.cmake\")"
    COMPONENT ${component})
endforeach()
