# Cross build for 64-bit RISC-V (RV64GC) Linux with Debian's cross
# compiler, e.g.
#   cmake -S . -B build-riscv64 \
#     -DCMAKE_TOOLCHAIN_FILE=cmake/riscv64-linux-gnu.cmake
# Needs g++-riscv64-linux-gnu; with qemu-user installed, CTest runs the
# whole suite under qemu-riscv64 (see cmake/emulated_tests.cmake).
#
# There is no x87 unit here, so the build uses the software working
# precision (SHISOKU_ARITHMETIC=software, the default off x86). The
# programs link statically as always (SHISOKU_STATIC) and run under qemu
# as they are; the test executables are dynamic and find the guest's
# libraries in the cross compiler's folder.

set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR riscv64)

set(SHISOKU_CROSS_TRIPLET riscv64-linux-gnu)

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
find_program(SHISOKU_QEMU NAMES qemu-riscv64 qemu-riscv64-static)
if(SHISOKU_QEMU)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${SHISOKU_QEMU} -L ${CMAKE_FIND_ROOT_PATH})
endif()
