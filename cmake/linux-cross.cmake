# What the Linux cross builds share, included by each toolchain file after it
# has set CMAKE_SYSTEM_PROCESSOR and SHISOKU_CROSS_TRIPLET: Debian's cross
# compiler for the triplet, its libraries as the root of every search, and
# qemu-user as the emulator that CTest starts each test executable with.

set(CMAKE_SYSTEM_NAME Linux)

find_program(SHISOKU_CROSS_CXX NAMES ${SHISOKU_CROSS_TRIPLET}-g++ REQUIRED)
find_program(SHISOKU_CROSS_CC NAMES ${SHISOKU_CROSS_TRIPLET}-gcc REQUIRED)
set(CMAKE_C_COMPILER ${SHISOKU_CROSS_CC})
set(CMAKE_CXX_COMPILER ${SHISOKU_CROSS_CXX})

set(CMAKE_FIND_ROOT_PATH /usr/${SHISOKU_CROSS_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# No binfmt_misc is assumed: CTest starts each test executable through qemu
# itself, and the tests that start the program as a process are told the
# same emulator (SHISOKU_RUNNER).
find_program(SHISOKU_QEMU NAMES qemu-${CMAKE_SYSTEM_PROCESSOR} qemu-${CMAKE_SYSTEM_PROCESSOR}-static)
if(SHISOKU_QEMU)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${SHISOKU_QEMU} -L ${CMAKE_FIND_ROOT_PATH})
endif()
