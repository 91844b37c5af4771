# What a host developer installs to build a host: the CMake package configuration and the
# pkg-config file, both relocatable, in the development component beside the headers
# (include/CMakeLists.txt) and the Windows import library (module.cmake).

include(CMakePackageConfigHelpers)

foreach(dir IN ITEMS CMAKE_INSTALL_LIBDIR CMAKE_INSTALL_INCLUDEDIR CMAKE_INSTALL_BINDIR)
  if(IS_ABSOLUTE "${${dir}}")
    message(FATAL_ERROR "${dir} must be relative to the prefix for a relocatable package, not ${${dir}}")
  endif()
endforeach()

set(GAMIFICATION_CMAKE_PACKAGE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/gamification)
# The module lies in GAMIFICATION_MODULE_DESTINATION (Install.cmake). The file's name comes from
# the target itself, so it is written out at generation.
set(GAMIFICATION_MODULE_FILE_NAME "$<TARGET_FILE_NAME:gamification>")

set(package_build_dir ${CMAKE_BINARY_DIR}/package)
configure_package_config_file(cmake/gamificationConfig.cmake.in ${package_build_dir}/gamificationConfig.cmake.in
  INSTALL_DESTINATION ${GAMIFICATION_CMAKE_PACKAGE_DIR}
  PATH_VARS CMAKE_INSTALL_INCLUDEDIR)
file(GENERATE OUTPUT ${package_build_dir}/gamificationConfig.cmake
     INPUT ${package_build_dir}/gamificationConfig.cmake.in)
# Interfaces change between minor versions while the major is 0; the pointer size must match,
# since a 64-bit host cannot load the 32-bit DLL.
write_basic_package_version_file(${package_build_dir}/gamificationConfigVersion.cmake
  VERSION ${PROJECT_VERSION}
  COMPATIBILITY SameMinorVersion)

file(RELATIVE_PATH GAMIFICATION_PC_TO_PREFIX /${CMAKE_INSTALL_LIBDIR}/pkgconfig /)
string(REGEX REPLACE "/$" "" GAMIFICATION_PC_TO_PREFIX "${GAMIFICATION_PC_TO_PREFIX}")
configure_file(cmake/gamification.pc.in ${package_build_dir}/gamification.pc.in @ONLY)
file(GENERATE OUTPUT ${package_build_dir}/gamification.pc INPUT ${package_build_dir}/gamification.pc.in)

install(FILES ${package_build_dir}/gamificationConfig.cmake ${package_build_dir}/gamificationConfigVersion.cmake
        DESTINATION ${GAMIFICATION_CMAKE_PACKAGE_DIR} COMPONENT development)
install(FILES ${package_build_dir}/gamification.pc
        DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig COMPONENT development)
