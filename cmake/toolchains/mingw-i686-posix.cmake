# 32-bit Windows with Debian's mingw-w64 (posix thread model, so std::thread and
# std::mutex work). Tests run through Wine; see cmake/Wine.cmake.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR i686)

set(MINGW_TRIPLET i686-w64-mingw32)
set(CMAKE_C_COMPILER ${MINGW_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${MINGW_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${MINGW_TRIPLET}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${MINGW_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Where the runtime that every binary of a build shares comes from: the compiler's DLLs and the
# thread library's static archive, from which runtime/winpthread links the thread library DLL
# that ships (runtime/runtime_dlls.txt names them).
set(MINGW_COMPILER_RUNTIME_DIR /usr/lib/gcc/${MINGW_TRIPLET}/12-posix)
set(MINGW_RUNTIME_DIRS
    ${MINGW_COMPILER_RUNTIME_DIR}
    /usr/${MINGW_TRIPLET}/lib)

# Windows XP SP3 is the oldest system served: the headers declare nothing newer, and what newer
# systems add is looked up at run time.
string(APPEND CMAKE_C_FLAGS_INIT " -D_WIN32_WINNT=0x0501 -DWINVER=0x0501")
string(APPEND CMAKE_CXX_FLAGS_INIT " -D_WIN32_WINNT=0x0501 -DWINVER=0x0501")
