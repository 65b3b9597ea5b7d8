# Cross build for 64-bit Windows with Debian's mingw-w64, e.g.
#   cmake -S . -B build-windows \
#     -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake
# Executables link fully static, so shisoku.exe needs only system DLLs
# (kernel32, msvcrt). When wine64 is installed, CTest runs the .exe tests
# under it.

set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(MINGW_TRIPLET x86_64-w64-mingw32)

# The posix-threads compilers come with the complete C++ thread library;
# -static pulls winpthread in as a static library like libgcc and libstdc++.
find_program(MINGW_CXX NAMES ${MINGW_TRIPLET}-g++-posix ${MINGW_TRIPLET}-g++
                             ${MINGW_TRIPLET}-g++-win32 REQUIRED)
find_program(MINGW_CC NAMES ${MINGW_TRIPLET}-gcc-posix ${MINGW_TRIPLET}-gcc
                            ${MINGW_TRIPLET}-gcc-win32 REQUIRED)
find_program(MINGW_RC NAMES ${MINGW_TRIPLET}-windres)

set(CMAKE_C_COMPILER ${MINGW_CC})
set(CMAKE_CXX_COMPILER ${MINGW_CXX})
if(MINGW_RC)
  set(CMAKE_RC_COMPILER ${MINGW_RC})
endif()

set(CMAKE_FIND_ROOT_PATH /usr/${MINGW_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# No link time in the PE header, so the same sources link to the same bytes.
set(CMAKE_EXE_LINKER_FLAGS_INIT
    "-static -static-libgcc -static-libstdc++ -Wl,--no-insert-timestamp")

# The tests run the .exe under Wine through tests/support/wine.sh, in the
# build folder's own prefix (made and checked on first use, its server kept
# up; `tests/support/wine.sh stop build-windows/wine-prefix` ends it).
# Wine's debug channels, which write to standard error, are off.
find_program(WINE64_PROGRAM NAMES wine64 PATHS /usr/lib/wine NO_DEFAULT_PATH)
find_program(WINE64_PROGRAM NAMES wine64)
if(WINE64_PROGRAM)
  get_filename_component(shisoku_wine_script
                         ${CMAKE_CURRENT_LIST_DIR}/../tests/support/wine.sh
                         ABSOLUTE)
  set(CMAKE_CROSSCOMPILING_EMULATOR
      /usr/bin/env SHISOKU_WINE=${WINE64_PROGRAM} /bin/sh
      ${shisoku_wine_script} run ${CMAKE_BINARY_DIR}/wine-prefix)
endif()
