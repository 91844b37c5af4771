# Debian packages of the Linux build, one per install component (Install.cmake):
#   libgamification        runtime      the module, in /usr/lib/TRIPLET/gamification
#   gamification-stand-ins stand_ins    libevent_manager_zorbel.so, libvtxProperty.so beside it, provo
#   gamification-tools     tools        gamification-host, gamification-inspect, manual pages,
#                                       bash completion, docs
#   libgamification-dev    development  headers, CMake package configuration, pkg-config file
#   gamification-dbg       debug        /usr/lib/debug/.build-id/xx/yyyy.debug of all of them
# Each carries /usr/share/doc/PACKAGE/ with the DEP-5 copyright file, the Debian changelog and,
# where it ships binaries, the third-party notices. `cpack -G DEB` in the build folder writes
# them; scripts/package does it for a fresh build.
if(WIN32)
  return()
endif()

set(gamification_packages
    runtime=libgamification stand_ins=gamification-stand-ins tools=gamification-tools
    development=libgamification-dev debug=gamification-dbg)

# The copyright file: the MIT text of LICENSE, its paragraphs separated by " ." as DEP-5 has it.
file(STRINGS ${PROJECT_SOURCE_DIR}/LICENSE license_lines)
list(FILTER license_lines EXCLUDE REGEX "^(MIT License|Copyright .*)$")
set(GAMIFICATION_LICENSE_TEXT "")
set(in_text OFF)
foreach(line IN LISTS license_lines)
  if(line STREQUAL "")
    if(in_text)
      string(APPEND GAMIFICATION_LICENSE_TEXT " .\n")
    endif()
  else()
    set(in_text ON)
    string(APPEND GAMIFICATION_LICENSE_TEXT " ${line}\n")
  endif()
endforeach()
string(REGEX REPLACE "\n$" "" GAMIFICATION_LICENSE_TEXT "${GAMIFICATION_LICENSE_TEXT}")
set(debian_dir ${CMAKE_BINARY_DIR}/debian)
configure_file(${CMAKE_CURRENT_LIST_DIR}/debian/copyright.in ${debian_dir}/copyright @ONLY)
# The changelog, compressed as Debian keeps it; gzip -n stores neither name nor time.
add_custom_command(OUTPUT ${debian_dir}/changelog.Debian.gz
                   COMMAND gzip -9 -n -c ${CMAKE_CURRENT_LIST_DIR}/debian/changelog > ${debian_dir}/changelog.Debian.gz
                   DEPENDS ${CMAKE_CURRENT_LIST_DIR}/debian/changelog VERBATIM)
add_custom_target(gamification_debian_changelog ALL DEPENDS ${debian_dir}/changelog.Debian.gz)
foreach(entry IN LISTS gamification_packages)
  string(REPLACE "=" ";" entry "${entry}")
  list(GET entry 0 component)
  list(GET entry 1 package)
  string(TOUPPER "${component}" component_upper)
  set(CPACK_DEBIAN_${component_upper}_PACKAGE_NAME ${package})
  set(doc ${CMAKE_INSTALL_DATAROOTDIR}/doc/${package})
  install(FILES ${debian_dir}/copyright ${debian_dir}/changelog.Debian.gz DESTINATION ${doc} COMPONENT ${component})
  if(NOT component STREQUAL "development")
    install(FILES ${PROJECT_SOURCE_DIR}/THIRD-PARTY-NOTICES DESTINATION ${doc} COMPONENT ${component})
  endif()
endforeach()

set(CPACK_PACKAGE_NAME gamification)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "${GAMIFICATION_COPYRIGHT_HOLDER}")
set(CPACK_PACKAGE_CONTACT "${GAMIFICATION_MAINTAINER}")
# No CPACK_PACKAGE_DESCRIPTION_SUMMARY: CPack would put it before every package's own summary.
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_GENERATOR DEB)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL runtime stand_ins tools development debug)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# The Debian revision is the changelog's, whose last entry must be of this version.
file(STRINGS ${CMAKE_CURRENT_LIST_DIR}/debian/changelog changelog_head LIMIT_COUNT 1)
if(NOT changelog_head MATCHES "^gamification \\(${PROJECT_VERSION}-([0-9]+)\\) ")
  message(FATAL_ERROR "cmake/install/debian/changelog: its last entry is not of version ${PROJECT_VERSION}: ${changelog_head}")
endif()
set(CPACK_DEBIAN_PACKAGE_RELEASE ${CMAKE_MATCH_1})
file(STRINGS ${CMAKE_CURRENT_LIST_DIR}/debian/changelog changelog_trailer REGEX "^ -- " LIMIT_COUNT 1)
if(NOT changelog_trailer MATCHES "^ -- ${GAMIFICATION_MAINTAINER}  ")
  message(FATAL_ERROR "cmake/install/debian/changelog: its last entry is not signed by the maintainer, ${GAMIFICATION_MAINTAINER}")
endif()
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
# Depends from the libraries the binaries link (ICU, Boost.Thread, the C++ runtime), so that
# `apt install ./file.deb` brings them; the packages' own links are declared below.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_ENABLE_COMPONENT_DEPENDS ON)

set(exact "(= ${PROJECT_VERSION}-${CPACK_DEBIAN_PACKAGE_RELEASE})")

set(CPACK_DEBIAN_RUNTIME_PACKAGE_SECTION libs)
# The module is of no use without the libraries it loads beside itself.
set(CPACK_DEBIAN_RUNTIME_PACKAGE_DEPENDS "gamification-stand-ins ${exact}")
set(CPACK_COMPONENT_RUNTIME_DESCRIPTION "gamification module, the Linux port
libgamification.so exports the module's two factories; a host loads it
at run time from /usr/lib/TRIPLET/gamification.")

set(CPACK_DEBIAN_STAND_INS_PACKAGE_SECTION libs)
set(CPACK_COMPONENT_STAND_INS_DESCRIPTION "stand-ins for the product's parts the gamification module uses
The telemetry library (libevent_manager_zorbel.so) and the settings
library (libvtxProperty.so), installed beside the module, and the
installer program provo.")

set(CPACK_DEBIAN_TOOLS_PACKAGE_SECTION utils)
# The host loads the module by file name, so no library link tells shlibdeps about it.
set(CPACK_DEBIAN_TOOLS_PACKAGE_DEPENDS "libgamification ${exact}")
set(CPACK_COMPONENT_TOOLS_DESCRIPTION "host program and support tool of the gamification module
gamification-host loads the module and has it translate events;
gamification-inspect explains where the module's identifiers come from.")

set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_SECTION libdevel)
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_DEPENDS "libgamification ${exact}")
set(CPACK_COMPONENT_DEVELOPMENT_DESCRIPTION "development files of the gamification module
Public headers, a CMake package configuration (find_package(gamification))
and a pkg-config file.")

set(CPACK_DEBIAN_DEBUG_PACKAGE_SECTION debug)
# Debug files link nothing; shlibdeps has nothing to read in them.
set(CPACK_DEBIAN_DEBUG_PACKAGE_SHLIBDEPS OFF)
# What it describes is the binaries of the other packages; it needs none of them to be installed
# and must match whichever are: each binary finds its debug file by build id.
set(CPACK_DEBIAN_DEBUG_PACKAGE_DEPENDS "")
set(CPACK_DEBIAN_DEBUG_PACKAGE_ENHANCES "libgamification (= ${PROJECT_VERSION}-${CPACK_DEBIAN_PACKAGE_RELEASE}), gamification-stand-ins (= ${PROJECT_VERSION}-${CPACK_DEBIAN_PACKAGE_RELEASE}), gamification-tools (= ${PROJECT_VERSION}-${CPACK_DEBIAN_PACKAGE_RELEASE})")
set(CPACK_COMPONENT_DEBUG_DESCRIPTION "debug information of the gamification module and its tools
Found by a debugger through each binary's build id.")

include(CPack)
