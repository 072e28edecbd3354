# Cross build for 64-bit Windows with Debian's mingw-w64 (posix thread model); the test
# executables run under Wine. Use: cmake -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(MURIVO_MINGW_TRIPLET x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${MURIVO_MINGW_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${MURIVO_MINGW_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${MURIVO_MINGW_TRIPLET}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${MURIVO_MINGW_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Self-contained executables: Wine then needs no copies of the compiler's runtime DLLs.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")

find_program(MURIVO_WINE NAMES wine REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/wine-run.sh ${MURIVO_WINE})
# Tests are listed when ctest runs, inside the Wine session the test script starts, not while
# building (which would start Wine in whatever prefix the environment names).
set(CMAKE_GTEST_DISCOVER_TESTS_DISCOVERY_MODE PRE_TEST)
# GoogleTest is built from Debian's sources with this compiler.
set(MURIVO_GTEST_SOURCE_DIR /usr/src/googletest)
