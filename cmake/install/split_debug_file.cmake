# Splits one installed binary into the stripped file that ships and its debug information.
#
#   MODE      binary: strip the installed FILE and give it a debug link to its debug file
#             debug:  install the debug file under DEBUG_DESTINATION
#   SOURCE    the unstripped binary in the build tree
#   FILE      (binary) the installed copy to strip
#   KIND      executable or library (executables lose every symbol, libraries what they do not
#             export)
#   WORK      a folder of the build tree where the debug file is made
#   DEBUG_DESTINATION  (debug) the folder the debug file goes to: ELF files by build id below it
#             (.build-id/xx/yyyy.debug), PE files by name (NAME.debug)
#   OBJCOPY  READELF  the binutils of the target
#
# Both modes make the debug file from SOURCE the same way, so the debug link written in binary
# mode matches the file the debug mode installs, whichever component is installed first.
cmake_policy(VERSION 3.25)

foreach(required MODE SOURCE WORK OBJCOPY)
  if(NOT DEFINED ${required})
    message(FATAL_ERROR "split_debug_file: ${required} is not set")
  endif()
endforeach()

get_filename_component(name "${SOURCE}" NAME)
set(debug_file "${WORK}/${name}.debug")
file(MAKE_DIRECTORY "${WORK}")

function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE status ERROR_VARIABLE err OUTPUT_VARIABLE out)
  if(NOT status EQUAL 0)
    string(REPLACE ";" " " command "${ARGN}")
    message(FATAL_ERROR "split_debug_file: ${command}: ${status}\n${err}")
  endif()
  set(run_output "${out}" PARENT_SCOPE)
endfunction()

# The debug file holds everything but the code; it is made fresh, since the binary may have been
# relinked since the last install.
run(${OBJCOPY} --only-keep-debug "${SOURCE}" "${debug_file}")

if(MODE STREQUAL "binary")
  if(KIND STREQUAL "executable")
    set(strip_option --strip-all)
  else()
    set(strip_option --strip-unneeded)
  endif()
  # Written from SOURCE, so that installing again never strips a stripped file. The debug link
  # names the debug file by its file name alone and carries its checksum; a debugger looks for
  # it beside the binary, in .debug/ below it, and in its debug folder.
  set(elf_options)
  if(READELF)
    # The compiler's version note is of no use at run time; it stays in the debug file.
    set(elf_options --remove-section=.comment)
  endif()
  run(${OBJCOPY} ${strip_option} ${elf_options} "--add-gnu-debuglink=${debug_file}" "${SOURCE}" "${FILE}")
  if(READELF AND KIND STREQUAL "library")
    # A shared library is mapped, not run: not executable, as Debian ships libraries.
    file(CHMOD "${FILE}" PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
  endif()
elseif(MODE STREQUAL "debug")
  set(target_name "${name}.debug")
  if(READELF)
    run(${READELF} --notes "${SOURCE}")
    if(run_output MATCHES "Build ID: ([0-9a-f][0-9a-f])([0-9a-f]+)")
      set(DEBUG_DESTINATION "${DEBUG_DESTINATION}/.build-id/${CMAKE_MATCH_1}")
      set(target_name "${CMAKE_MATCH_2}.debug")
    else()
      message(FATAL_ERROR "split_debug_file: ${SOURCE} has no build id; a debugger could not find its debug file")
    endif()
  endif()
  file(MAKE_DIRECTORY "${DEBUG_DESTINATION}")
  file(COPY_FILE "${debug_file}" "${DEBUG_DESTINATION}/${target_name}")
  file(CHMOD "${DEBUG_DESTINATION}/${target_name}" PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
  message(STATUS "Installing: ${DEBUG_DESTINATION}/${target_name}")
else()
  message(FATAL_ERROR "split_debug_file: MODE is binary or debug, not '${MODE}'")
endif()
