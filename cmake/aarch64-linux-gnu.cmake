# Cross build for 64-bit Arm (AArch64) Linux with Debian's cross compiler,
# e.g.
#   cmake -S . -B build-aarch64 \
#     -DCMAKE_TOOLCHAIN_FILE=cmake/aarch64-linux-gnu.cmake
# Needs g++-aarch64-linux-gnu, and apt's indexes of Debian's arm64
# packages (dpkg --add-architecture arm64, apt-get update): configuring
# unpacks arm64's C library into a sysroot, which the programs link and the
# test executables run on (cmake/linux-cross.cmake); with qemu-user
# installed, CTest runs the whole suite under qemu-aarch64 (see
# cmake/emulated_tests.cmake).
#
# There is no x87 unit here, so the build uses the software working
# precision (SHISOKU_ARITHMETIC=software, the default off x86). The
# programs link statically as always (SHISOKU_STATIC) and run under qemu
# as they are; the test executables are dynamic.

set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(SHISOKU_CROSS_TRIPLET aarch64-linux-gnu)
set(SHISOKU_CROSS_C_LIBRARY sysroot)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
