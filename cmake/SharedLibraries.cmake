# How the shared libraries of the build are made and which of their symbols leave them.

# Only what `TARGET` marks for export leaves it. Windows: the DLL is named without the "lib"
# prefix and mingw exports nothing unmarked (it would otherwise export everything). Elsewhere:
# the version script `EXPORTS_MAP` lists what leaves the library, and every symbol must resolve
# when it is linked.
#
#   gamification_limit_exports(TARGET gamification EXPORTS_MAP ${CMAKE_CURRENT_SOURCE_DIR}/exports.map)
function(gamification_limit_exports)
  cmake_parse_arguments(ARG "" "TARGET;EXPORTS_MAP" "" ${ARGN})
  if(NOT ARG_TARGET OR NOT ARG_EXPORTS_MAP)
    message(FATAL_ERROR "gamification_limit_exports needs TARGET and EXPORTS_MAP")
  endif()
  if(WIN32)
    set_target_properties(${ARG_TARGET} PROPERTIES PREFIX "")
    target_link_options(${ARG_TARGET} PRIVATE -Wl,--exclude-all-symbols)
  else()
    target_link_options(${ARG_TARGET} PRIVATE -Wl,--version-script=${ARG_EXPORTS_MAP} -Wl,--no-undefined)
    set_target_properties(${ARG_TARGET} PROPERTIES LINK_DEPENDS ${ARG_EXPORTS_MAP})
  endif()
endfunction()

# The Win32 backend keeps wide text as char16_t and hands it to the API as wchar_t
# (win32/wide_text.h): every source of `TARGET` under `FOLDER` is built without strict aliasing,
# so that a new backend file needs no entry in a list.
#
#   gamification_wide_text_casts(TARGET gamification_platform FOLDER win32)
function(gamification_wide_text_casts)
  cmake_parse_arguments(ARG "" "TARGET;FOLDER" "" ${ARGN})
  get_target_property(sources ${ARG_TARGET} SOURCES)
  list(FILTER sources INCLUDE REGEX "^${ARG_FOLDER}/")
  if(NOT sources)
    message(FATAL_ERROR "gamification_wide_text_casts: ${ARG_TARGET} has no sources in ${ARG_FOLDER}/")
  endif()
  set_source_files_properties(${sources} TARGET_DIRECTORY ${ARG_TARGET} PROPERTIES COMPILE_OPTIONS -fno-strict-aliasing)
endfunction()
