# Third-party pieces, all from Debian's packages (scripts/setup installs them).

find_package(Threads REQUIRED)

if(CMAKE_CROSSCOMPILING AND WIN32)
  # Boost.Thread's mutex is header-only on Windows. Debian's headers serve, reached through a
  # folder that holds nothing but a link to them, so no other Linux header leaks into the build.
  set(GAMIFICATION_BOOST_LINK_DIR ${CMAKE_BINARY_DIR}/third_party/boost-include)
  file(MAKE_DIRECTORY ${GAMIFICATION_BOOST_LINK_DIR})
  file(CREATE_LINK /usr/include/boost ${GAMIFICATION_BOOST_LINK_DIR}/boost SYMBOLIC)
  add_library(gamification_boost INTERFACE)
  target_include_directories(gamification_boost SYSTEM INTERFACE ${GAMIFICATION_BOOST_LINK_DIR})
  target_compile_definitions(gamification_boost INTERFACE BOOST_THREAD_USE_LIB BOOST_USE_WINDOWS_H)
else()
  find_package(Boost 1.74 REQUIRED COMPONENTS thread)
  add_library(gamification_boost INTERFACE)
  target_link_libraries(gamification_boost INTERFACE Boost::thread)
  find_package(ICU REQUIRED COMPONENTS uc)
endif()

if(GAMIFICATION_TESTS)
  if(CMAKE_CROSSCOMPILING)
    # Debian ships GoogleTest as sources too; built here with the cross compiler.
    set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
    set(gtest_force_shared_crt ON CACHE BOOL "" FORCE)
    add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/third_party/googletest EXCLUDE_FROM_ALL SYSTEM)
  else()
    find_package(GTest REQUIRED)
  endif()
endif()

# nlohmann-json, for the host's JSON Lines. Header-only; on the Windows cross build Debian's
# headers serve through a folder holding only a link to them, as for Boost.
if(CMAKE_CROSSCOMPILING AND WIN32)
  set(GAMIFICATION_JSON_LINK_DIR ${CMAKE_BINARY_DIR}/third_party/nlohmann-include)
  file(MAKE_DIRECTORY ${GAMIFICATION_JSON_LINK_DIR})
  file(CREATE_LINK /usr/include/nlohmann ${GAMIFICATION_JSON_LINK_DIR}/nlohmann SYMBOLIC)
  add_library(gamification_json INTERFACE)
  target_include_directories(gamification_json SYSTEM INTERFACE ${GAMIFICATION_JSON_LINK_DIR})
else()
  find_package(nlohmann_json 3.10 REQUIRED)
  add_library(gamification_json INTERFACE)
  target_link_libraries(gamification_json INTERFACE nlohmann_json::nlohmann_json)
endif()
