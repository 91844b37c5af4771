# Builds examples/host the way a host developer does, against the installed package alone, and
# checks what it answers against the host program of this build:
#
#   1. cmake --install BUILD_DIR into a scratch prefix, which is then moved (the package must
#      not remember where it was installed); the files a host needs must all be there;
#   2. the pkg-config file names the moved module;
#   3. examples/host is configured with find_package(gamification) on the moved prefix (TOOLCHAIN
#      for a cross build), built, and run (through EMULATOR, empty natively) on MACHINE, with the
#      STAND_INS libraries beside it, where the module looks for its siblings first;
#   4. its hit must be the one HOST gives for the same event with translate --hits-only, and its
#      telemetry event's path the one HOST's translate gives;
#   5. natively, when OTHER_COMPILER (clang++, of another family on the same libstdc++) is given,
#      the example built with it answers the same, and catches the module's exception; without
#      libstdc++'s headers the package refuses it.
#
# WORK is a scratch folder; SOURCE_DIR the project's sources; EXPECTED_FILES the files the
# prefix must hold ("|" between them), MODULE_FILE the module's place in it.
cmake_policy(VERSION 3.25)

function(run what)
  cmake_parse_arguments(RUN "" "OUTPUT" "COMMAND" ${ARGN})
  execute_process(COMMAND ${RUN_COMMAND} RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${what} failed (${status}):\n${out}\n${err}")
  endif()
  string(REPLACE "\r\n" "\n" out "${out}")
  if(RUN_OUTPUT)
    set(${RUN_OUTPUT} "${out}" PARENT_SCOPE)
  endif()
endfunction()

file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})

# 1. Install, then move.
run("installing ${BUILD_DIR}" COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${WORK}/installed)
file(RENAME ${WORK}/installed ${WORK}/prefix)
set(prefix ${WORK}/prefix)
string(REPLACE "|" ";" expected_files "${EXPECTED_FILES}")
foreach(file IN LISTS expected_files)
  if(NOT EXISTS ${prefix}/${file})
    message(FATAL_ERROR "the installed package lacks ${file}")
  endif()
endforeach()
foreach(file IN ITEMS lib/cmake/gamification/gamificationConfig.cmake lib/pkgconfig/gamification.pc)
  file(READ ${prefix}/${file} text)
  foreach(place IN ITEMS ${WORK} ${BUILD_DIR} ${SOURCE_DIR})
    string(FIND "${text}" "${place}" found)
    if(NOT found EQUAL -1)
      message(FATAL_ERROR "${file} names ${place}: the package would not survive a move")
    endif()
  endforeach()
endforeach()

# 2. pkg-config, when the machine has it.
find_program(PKG_CONFIG NAMES pkg-config pkgconf)
if(PKG_CONFIG)
  set(ENV{PKG_CONFIG_PATH} ${prefix}/lib/pkgconfig)
  run("pkg-config" COMMAND ${PKG_CONFIG} --variable=module gamification OUTPUT pc_module)
  string(STRIP "${pc_module}" pc_module)
  file(REAL_PATH "${pc_module}" pc_module)
  if(NOT pc_module STREQUAL "${prefix}/${MODULE_FILE}")
    message(FATAL_ERROR "pkg-config names the module ${pc_module}, not ${prefix}/${MODULE_FILE}")
  endif()
  run("pkg-config" COMMAND ${PKG_CONFIG} --cflags gamification OUTPUT pc_cflags)
  string(STRIP "${pc_cflags}" pc_cflags)
  string(REGEX REPLACE "^-I" "" pc_include "${pc_cflags}")
  file(REAL_PATH "${pc_include}" pc_include)
  if(NOT pc_include STREQUAL "${prefix}/include")
    message(FATAL_ERROR "pkg-config gives the flags \"${pc_cflags}\", not the prefix's include folder")
  endif()
endif()

# 3. The example, built on the prefix alone. A cross toolchain confines package searches to its
#    own root, so there the package's folder is named directly.
set(configure ${CMAKE_COMMAND} -S ${SOURCE_DIR}/examples/host -B ${WORK}/example -G Ninja
              -DCMAKE_BUILD_TYPE=Release)
if(TOOLCHAIN)
  list(APPEND configure -DCMAKE_TOOLCHAIN_FILE=${TOOLCHAIN} -Dgamification_DIR=${prefix}/lib/cmake/gamification)
else()
  list(APPEND configure -DCMAKE_CXX_COMPILER=${COMPILER} -DCMAKE_PREFIX_PATH=${prefix})
endif()
run("configuring examples/host" COMMAND ${configure})
run("building examples/host" COMMAND ${CMAKE_COMMAND} --build ${WORK}/example)
string(REPLACE "|" ";" stand_ins "${STAND_INS}")
file(COPY ${stand_ins} DESTINATION ${WORK}/example)

file(GLOB example ${WORK}/example/gamification-example-host ${WORK}/example/gamification-example-host.exe)
run("the example host" COMMAND ${CMAKE_COMMAND} -E env GAMIFICATION_MACHINE=${MACHINE} ${EMULATOR} ${example}
    OUTPUT answer)
if(NOT answer MATCHES "^module: ([^\n]+)\nhit: ([^\n]+)\ntelemetry: status 1, path ([0-9,]+)\n$")
  message(FATAL_ERROR "the example host answered:\n${answer}")
endif()
set(example_module "${CMAKE_MATCH_1}")
set(example_hit "${CMAKE_MATCH_2}")
set(example_path "${CMAKE_MATCH_3}")
if(NOT example_module STREQUAL "${prefix}/${MODULE_FILE}")
  message(FATAL_ERROR "the example loaded ${example_module}, not the package's module ${prefix}/${MODULE_FILE}")
endif()

# 4. The same event through the host program.
file(WRITE ${WORK}/event.jsonl
     "{\"group\":1,\"subgroup\":1,\"id\":13,\"source\":\"updater\",\"parameters\":{\"new\":\"2.1.0\",\"previous\":\"2.0.4\"}}\n")
run("${HOST} translate --hits-only" COMMAND ${EMULATOR} ${HOST} --machine ${MACHINE} translate --hits-only ${WORK}/event.jsonl
    OUTPUT host_hits)
if(NOT host_hits STREQUAL "${example_hit}\n")
  message(FATAL_ERROR "hits differ:\n  example host:      ${example_hit}\n  gamification-host: ${host_hits}")
endif()
run("${HOST} translate" COMMAND ${EMULATOR} ${HOST} --machine ${MACHINE} translate ${WORK}/event.jsonl
    OUTPUT host_line)
string(JSON steps LENGTH "${host_line}" event path)
set(host_path "")
math(EXPR last "${steps} - 1")
foreach(index RANGE ${last})
  string(JSON step GET "${host_line}" event path ${index})
  list(APPEND host_path ${step})
endforeach()
list(JOIN host_path "," host_path)
if(NOT host_path STREQUAL example_path)
  message(FATAL_ERROR "telemetry paths differ: example host ${example_path}, gamification-host ${host_path}")
endif()

# 5. A compiler of another family on the same C++ runtime shares the module's objects and catches
#    its exceptions: its host answers the same. On another C++ library the package says why not.
if(OTHER_COMPILER AND NOT TOOLCHAIN)
  run("configuring examples/host with ${OTHER_COMPILER}"
      COMMAND ${CMAKE_COMMAND} -S ${SOURCE_DIR}/examples/host -B ${WORK}/other_compiler -G Ninja
              -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_COMPILER=${OTHER_COMPILER} -DCMAKE_PREFIX_PATH=${prefix})
  run("building examples/host with ${OTHER_COMPILER}" COMMAND ${CMAKE_COMMAND} --build ${WORK}/other_compiler)
  file(COPY ${stand_ins} DESTINATION ${WORK}/other_compiler)
  run("the example host of ${OTHER_COMPILER}"
      COMMAND ${CMAKE_COMMAND} -E env GAMIFICATION_MACHINE=${MACHINE} ${WORK}/other_compiler/gamification-example-host
      OUTPUT other_answer)
  if(NOT other_answer STREQUAL answer)
    message(FATAL_ERROR "the example host of ${OTHER_COMPILER} answered:\n${other_answer}\nnot:\n${answer}")
  endif()
  # Without an installation the module throws; the host of the other compiler catches it.
  file(MAKE_DIRECTORY ${WORK}/empty_machine)
  execute_process(COMMAND ${CMAKE_COMMAND} -E env GAMIFICATION_MACHINE=${WORK}/empty_machine
                          ${WORK}/other_compiler/gamification-example-host
                  RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT status EQUAL 1 OR NOT err MATCHES "\\(code -?[0-9]+\\)")
    message(FATAL_ERROR "the example host of ${OTHER_COMPILER} on no installation (${status}):\n${out}\n${err}")
  endif()

  # A C++ library other than libstdc++: Debian's libc++ need not be installed, so the host is given
  # none of libstdc++'s headers, which the package sees as well.
  execute_process(COMMAND ${CMAKE_COMMAND} -S ${SOURCE_DIR}/examples/host -B ${WORK}/other_library -G Ninja
                          -DCMAKE_CXX_COMPILER=${OTHER_COMPILER} -DCMAKE_CXX_FLAGS=-nostdinc++
                          -DCMAKE_PREFIX_PATH=${prefix}
                  RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
  # CMake wraps the reason it was given.
  string(REGEX REPLACE "[ \t\n]+" " " err "${err}")
  if(status EQUAL 0 OR NOT err MATCHES "cannot share its C\\+\\+ objects and runtime: its C\\+\\+ library is not GNU's libstdc\\+\\+")
    message(FATAL_ERROR "a host of ${OTHER_COMPILER} without libstdc++ was not refused (${status}):\n${err}")
  endif()
endif()

message(STATUS "example host on the installed package: hit and telemetry path ${example_path} as gamification-host's")
