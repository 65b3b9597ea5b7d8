# Cross build for IBM Z (s390x) Linux, a big-endian processor, with
# Debian's cross compiler, e.g.
#   cmake -S . -B build-s390x \
#     -DCMAKE_TOOLCHAIN_FILE=cmake/s390x-linux-gnu.cmake
# Needs g++-s390x-linux-gnu, and apt's indexes of Debian's s390x
# packages (dpkg --add-architecture s390x, apt-get update): configuring
# unpacks s390x's C library into a sysroot, which the programs link and the
# test executables run on (cmake/linux-cross.cmake); with qemu-user
# installed, CTest runs the whole suite under qemu-s390x (see
# cmake/emulated_tests.cmake).
#
# There is no x87 unit here, so the build uses the software working
# precision (SHISOKU_ARITHMETIC=software, the default off x86). The
# programs link statically as always (SHISOKU_STATIC) and run under qemu
# as they are; the test executables are dynamic.

set(CMAKE_SYSTEM_PROCESSOR s390x)
set(SHISOKU_CROSS_TRIPLET s390x-linux-gnu)
set(SHISOKU_CROSS_C_LIBRARY sysroot)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
