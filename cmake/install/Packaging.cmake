# Debian packages of the Linux build, one per install component (Install.cmake):
#   libgamification        runtime      libgamification.so
#   gamification-stand-ins stand_ins    libevent_manager_zorbel.so, libvtxProperty.so, provo
#   gamification-tools     tools        gamification-host, gamification-inspect, manual pages, docs
#   libgamification-dev    development  headers, CMake package configuration, pkg-config file
#   gamification-dbg       debug        /usr/lib/debug/.build-id/xx/yyyy.debug of all of them
# `cpack -G DEB` in the build folder writes them; scripts/package does it for a fresh build.
if(WIN32)
  return()
endif()

set(CPACK_PACKAGE_NAME gamification)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "VANTOR Software")
set(CPACK_PACKAGE_CONTACT "Gamification module developers <gamification@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "gamification module of the desktop security product")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_GENERATOR DEB)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL runtime stand_ins tools development debug)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
# Depends from the libraries the binaries link (ICU, Boost.Thread, the C++ runtime), so that
# `apt install ./file.deb` brings them; the packages' own links are declared below.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_ENABLE_COMPONENT_DEPENDS ON)

set(exact "(= ${PROJECT_VERSION}-${CPACK_DEBIAN_PACKAGE_RELEASE})")

set(CPACK_DEBIAN_RUNTIME_PACKAGE_NAME libgamification)
set(CPACK_DEBIAN_RUNTIME_PACKAGE_SECTION libs)
# The module is of no use without the libraries it loads beside itself.
set(CPACK_DEBIAN_RUNTIME_PACKAGE_DEPENDS "gamification-stand-ins ${exact}")
set(CPACK_COMPONENT_RUNTIME_DESCRIPTION "gamification module, the Linux port
 libgamification.so exports the module's two factories; a host loads it at run time.")

set(CPACK_DEBIAN_STAND_INS_PACKAGE_NAME gamification-stand-ins)
set(CPACK_DEBIAN_STAND_INS_PACKAGE_SECTION libs)
set(CPACK_COMPONENT_STAND_INS_DESCRIPTION "stand-ins for the product's parts the gamification module uses
 The telemetry library (libevent_manager_zorbel.so) and the settings library
 (libvtxProperty.so), installed beside the module, and the installer program provo.")

set(CPACK_DEBIAN_TOOLS_PACKAGE_NAME gamification-tools)
set(CPACK_DEBIAN_TOOLS_PACKAGE_SECTION utils)
# The host loads the module by file name, so no library link tells shlibdeps about it.
set(CPACK_DEBIAN_TOOLS_PACKAGE_DEPENDS "libgamification ${exact}")
set(CPACK_COMPONENT_TOOLS_DESCRIPTION "host program and support tool of the gamification module
 gamification-host loads the module and has it translate events;
 gamification-inspect explains where the module's identifiers come from.")

set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_NAME libgamification-dev)
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_SECTION libdevel)
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_DEPENDS "libgamification ${exact}")
set(CPACK_COMPONENT_DEVELOPMENT_DESCRIPTION "development files of the gamification module
 Public headers, a CMake package configuration (find_package(gamification)) and a
 pkg-config file.")

set(CPACK_DEBIAN_DEBUG_PACKAGE_NAME gamification-dbg)
set(CPACK_DEBIAN_DEBUG_PACKAGE_SECTION debug)
# Debug files link nothing; shlibdeps has nothing to read in them.
set(CPACK_DEBIAN_DEBUG_PACKAGE_SHLIBDEPS OFF)
set(CPACK_DEBIAN_DEBUG_PACKAGE_DEPENDS "libgamification ${exact}, gamification-stand-ins ${exact}, gamification-tools ${exact}")
set(CPACK_COMPONENT_DEBUG_DESCRIPTION "debug information of the gamification module and its tools
 Found by a debugger through each binary's build id.")

include(CPack)
