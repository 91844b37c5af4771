# One version for every binary and package of a build:
#
#   GAMIFICATION_VERSION  the project's version (project(VERSION)), e.g. 0.1.0
#   GAMIFICATION_COMMIT   the commit the sources come from, found in this order:
#                         1. -DGAMIFICATION_COMMIT=... on the command line (a packager's choice);
#                         2. `git describe --always --dirty --abbrev=12` when the source folder
#                            is the top of a git work tree (re-run whenever HEAD moves);
#                         3. cmake/source-commit.txt, which `git archive` fills in with the
#                            commit's hash (export-subst in .gitattributes): its first 12 digits;
#                         4. "unknown".
#   GAMIFICATION_VERSION_TEXT  "0.1.0 (commit abc123def456)": what --version, the module file's
#                         version note and the Windows ProductVersion carry.
#
# The generated header gamification_version.h (target gamification_version) holds them for code.

set(GAMIFICATION_VERSION ${PROJECT_VERSION})
if(WIN32)
  enable_language(RC)
endif()
set(GAMIFICATION_COMMIT "" CACHE STRING "The commit the sources come from; empty to find it (cmake/Version.cmake)")
include(${CMAKE_CURRENT_LIST_DIR}/SourceCommit.cmake)
gamification_source_commit(${PROJECT_SOURCE_DIR} "${GAMIFICATION_COMMIT}" gamification_commit
                           gamification_commit_source gamification_commit_files)
# Configure again when HEAD moves (a checkout changes HEAD, a commit the branch's ref or, once
# refs are packed, packed-refs). An edit that makes the tree dirty is seen at the next configure.
if(gamification_commit_files)
  set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${gamification_commit_files})
endif()

# A plain variable, which stands before the (empty) cache entry from here on.
set(GAMIFICATION_COMMIT "${gamification_commit}")
# The commit goes into C strings, a resource script and file names: keep it to the characters
# git itself answers.
if(NOT GAMIFICATION_COMMIT MATCHES "^[A-Za-z0-9._+-]+$")
  message(FATAL_ERROR "GAMIFICATION_COMMIT \"${GAMIFICATION_COMMIT}\" may hold only letters, digits and . _ + -")
endif()
set(GAMIFICATION_VERSION_TEXT "${GAMIFICATION_VERSION} (commit ${GAMIFICATION_COMMIT})")
message(STATUS "gamification ${GAMIFICATION_VERSION_TEXT}, the commit from ${gamification_commit_source}")

# What the version resources name as the product and its maker (their CompanyName).
set(GAMIFICATION_PRODUCT_NAME "Gamification module")
set(GAMIFICATION_MAKER "VANTOR Software")

# Who holds the copyright of the project's own files and under which licence (LICENSE), for
# --version, the Debian copyright files and the version resources; and the project's own address,
# the one its commits carry, which the packages name as their maintainer and --help for bugs.
set(GAMIFICATION_COPYRIGHT_HOLDER "The gamification module maintainers")
set(GAMIFICATION_COPYRIGHT_YEARS "2026-2027")
set(GAMIFICATION_COPYRIGHT "Copyright (C) ${GAMIFICATION_COPYRIGHT_YEARS} ${GAMIFICATION_COPYRIGHT_HOLDER}")
set(GAMIFICATION_LICENSE "MIT")
set(GAMIFICATION_CONTACT_ADDRESS "maintainers@users.noreply.c-seed-0fd93a77.example")
set(GAMIFICATION_MAINTAINER "${GAMIFICATION_COPYRIGHT_HOLDER} <${GAMIFICATION_CONTACT_ADDRESS}>")

# Windows version resources count four 16-bit numbers.
set(GAMIFICATION_VERSION_MAJOR ${PROJECT_VERSION_MAJOR})
set(GAMIFICATION_VERSION_MINOR ${PROJECT_VERSION_MINOR})
set(GAMIFICATION_VERSION_PATCH ${PROJECT_VERSION_PATCH})
if("${GAMIFICATION_VERSION_PATCH}" STREQUAL "")
  set(GAMIFICATION_VERSION_PATCH 0)
endif()
set(GAMIFICATION_VERSION_TWEAK ${PROJECT_VERSION_TWEAK})
if("${GAMIFICATION_VERSION_TWEAK}" STREQUAL "")
  set(GAMIFICATION_VERSION_TWEAK 0)
endif()

set(gamification_version_dir ${PROJECT_BINARY_DIR}/generated/version)
configure_file(${CMAKE_CURRENT_LIST_DIR}/gamification_version.h.in ${gamification_version_dir}/gamification_version.h @ONLY)
add_library(gamification_version INTERFACE)
target_include_directories(gamification_version INTERFACE ${gamification_version_dir})

# A VERSIONINFO resource in a Windows binary: its file and product version, what it is, who made
# it and the name it was built under, for the file's properties and GetFileVersionInfo.
#   gamification_add_version_resource(TARGET target DESCRIPTION "what it is")
# A binary that is built here from someone else's code says so in its own words:
#   NAME           the internal and original file name (default: the target's file name)
#   FILE_VERSION   four numbers a.b.c.d, the file's version (default: this build's)
#   FILE_VERSION_TEXT, COMPANY, COPYRIGHT, COMMENTS   the texts (default: this build's version,
#                  the maker, the maker's copyright line, none)
function(gamification_add_version_resource)
  if(NOT WIN32)
    return()
  endif()
  cmake_parse_arguments(VR "" "TARGET;DESCRIPTION;NAME;FILE_VERSION;FILE_VERSION_TEXT;COMPANY;COPYRIGHT;COMMENTS" "" ${ARGN})
  if(NOT VR_TARGET OR NOT VR_DESCRIPTION)
    message(FATAL_ERROR "gamification_add_version_resource needs TARGET and DESCRIPTION")
  endif()
  get_target_property(output_name ${VR_TARGET} OUTPUT_NAME)
  if(NOT output_name)
    set(output_name ${VR_TARGET})
  endif()
  get_target_property(prefix ${VR_TARGET} PREFIX)
  if(prefix)
    set(output_name "${prefix}${output_name}")
  endif()
  get_target_property(target_type ${VR_TARGET} TYPE)
  if(target_type STREQUAL "EXECUTABLE")
    set(GAMIFICATION_RESOURCE_FILE_TYPE "VFT_APP")
    set(GAMIFICATION_RESOURCE_ORIGINAL_NAME "${output_name}.exe")
  else()
    set(GAMIFICATION_RESOURCE_FILE_TYPE "VFT_DLL")
    set(GAMIFICATION_RESOURCE_ORIGINAL_NAME "${output_name}.dll")
  endif()
  set(GAMIFICATION_RESOURCE_INTERNAL_NAME "${output_name}")
  if(VR_NAME)
    set(GAMIFICATION_RESOURCE_INTERNAL_NAME "${VR_NAME}")
    set(GAMIFICATION_RESOURCE_ORIGINAL_NAME "${VR_NAME}")
  endif()
  set(GAMIFICATION_RESOURCE_FILE_NUMBERS
      "${GAMIFICATION_VERSION_MAJOR},${GAMIFICATION_VERSION_MINOR},${GAMIFICATION_VERSION_PATCH},${GAMIFICATION_VERSION_TWEAK}")
  if(VR_FILE_VERSION)
    if(NOT VR_FILE_VERSION MATCHES "^[0-9]+\\.[0-9]+\\.[0-9]+\\.[0-9]+$")
      message(FATAL_ERROR "gamification_add_version_resource: FILE_VERSION ${VR_FILE_VERSION} is not a.b.c.d")
    endif()
    string(REPLACE "." "," GAMIFICATION_RESOURCE_FILE_NUMBERS "${VR_FILE_VERSION}")
  endif()
  set(GAMIFICATION_RESOURCE_FILE_VERSION_TEXT "${GAMIFICATION_VERSION}")
  set(GAMIFICATION_RESOURCE_COMPANY "${GAMIFICATION_MAKER}")
  set(GAMIFICATION_RESOURCE_COPYRIGHT "${GAMIFICATION_COPYRIGHT}")
  foreach(text FILE_VERSION_TEXT COMPANY COPYRIGHT)
    if(VR_${text})
      set(GAMIFICATION_RESOURCE_${text} "${VR_${text}}")
    endif()
  endforeach()
  set(GAMIFICATION_RESOURCE_COMMENTS_LINE "")
  if(VR_COMMENTS)
    set(GAMIFICATION_RESOURCE_COMMENTS_LINE "VALUE \"Comments\", \"${VR_COMMENTS}\"")
  endif()
  set(GAMIFICATION_RESOURCE_DESCRIPTION "${VR_DESCRIPTION}")
  foreach(text DESCRIPTION FILE_VERSION_TEXT COMPANY COPYRIGHT INTERNAL_NAME ORIGINAL_NAME)
    # The texts stand between double quotes of the resource script, which has no escapes for them.
    if(GAMIFICATION_RESOURCE_${text} MATCHES "\"")
      message(FATAL_ERROR "gamification_add_version_resource: a double quote in ${text}")
    endif()
  endforeach()
  if(CMAKE_BUILD_TYPE STREQUAL "Debug")
    set(GAMIFICATION_RESOURCE_FLAGS "VS_FF_DEBUG")
  else()
    set(GAMIFICATION_RESOURCE_FLAGS "0")
  endif()
  set(script ${PROJECT_BINARY_DIR}/generated/version/${VR_TARGET}.rc)
  configure_file(${PROJECT_SOURCE_DIR}/cmake/version.rc.in ${script} @ONLY)
  target_sources(${VR_TARGET} PRIVATE ${script})
endfunction()
