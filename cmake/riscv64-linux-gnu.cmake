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

set(CMAKE_SYSTEM_PROCESSOR riscv64)
set(SHISOKU_CROSS_TRIPLET riscv64-linux-gnu)
set(SHISOKU_CROSS_C_LIBRARY cross)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
