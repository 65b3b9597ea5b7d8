# What the Linux cross builds share, included by each toolchain file after it
# has set CMAKE_SYSTEM_PROCESSOR, SHISOKU_CROSS_TRIPLET and
# SHISOKU_CROSS_C_LIBRARY: Debian's cross compiler for the triplet, its
# libraries as the root of every search, and qemu-user as the emulator that
# CTest starts each test executable with.
#
# SHISOKU_CROSS_C_LIBRARY says which C library the programs are built with:
#   multiarch  Debian's own libc6-dev of that architecture (dpkg
#              --add-architecture, then apt-get install libc6-dev:<arch>):
#              the glibc source package at the native build's version, with
#              the release's security updates. Its headers
#              (/usr/include/<triplet>, /usr/include) stand where the cross
#              package's would, and its crt files and libraries
#              (/usr/lib/<triplet>) are searched first.
#   cross      the libc6-dev-<arch>-cross package under /usr/<triplet>, for
#              a processor that is not a Debian release architecture.
# The link maps show which one a program took (tools/linked_packages.py).

set(CMAKE_SYSTEM_NAME Linux)

find_program(SHISOKU_CROSS_CXX NAMES ${SHISOKU_CROSS_TRIPLET}-g++ REQUIRED)
find_program(SHISOKU_CROSS_CC NAMES ${SHISOKU_CROSS_TRIPLET}-gcc REQUIRED)
set(CMAKE_C_COMPILER ${SHISOKU_CROSS_CC})
set(CMAKE_CXX_COMPILER ${SHISOKU_CROSS_CXX})

set(CMAKE_FIND_ROOT_PATH /usr/${SHISOKU_CROSS_TRIPLET})

if(SHISOKU_CROSS_C_LIBRARY STREQUAL "multiarch")
  set(shisoku_multiarch /usr/lib/${SHISOKU_CROSS_TRIPLET})
  execute_process(COMMAND dpkg-architecture -t${SHISOKU_CROSS_TRIPLET}
                          -qDEB_HOST_ARCH
                  OUTPUT_VARIABLE shisoku_arch
                  OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
  if(NOT EXISTS ${shisoku_multiarch}/libc.a)
    message(FATAL_ERROR "no ${shisoku_multiarch}/libc.a: dpkg "
            "--add-architecture ${shisoku_arch}, apt-get update, apt-get "
            "install libc6-dev:${shisoku_arch}")
  endif()
  # The compiler's own include folders, in its order, with the cross C
  # library's folder (/usr/<triplet>/include) left out.
  execute_process(COMMAND ${SHISOKU_CROSS_CXX} -dumpversion
                  OUTPUT_VARIABLE shisoku_gcc OUTPUT_STRIP_TRAILING_WHITESPACE)
  execute_process(COMMAND ${SHISOKU_CROSS_CXX} -print-file-name=include
                  OUTPUT_VARIABLE shisoku_gcc_include
                  OUTPUT_STRIP_TRAILING_WHITESPACE)
  set(shisoku_cxx_include /usr/${SHISOKU_CROSS_TRIPLET}/include/c++/${shisoku_gcc})
  set(shisoku_c_headers "-isystem ${shisoku_gcc_include} -isystem /usr/include/${SHISOKU_CROSS_TRIPLET} -isystem /usr/include")
  set(CMAKE_C_FLAGS_INIT "-nostdinc ${shisoku_c_headers}")
  set(CMAKE_CXX_FLAGS_INIT "-nostdinc -isystem ${shisoku_cxx_include} -isystem ${shisoku_cxx_include}/${SHISOKU_CROSS_TRIPLET} -isystem ${shisoku_cxx_include}/backward ${shisoku_c_headers}")
  set(CMAKE_EXE_LINKER_FLAGS_INIT "-B${shisoku_multiarch}/ -L${shisoku_multiarch}")
  # dpkg-shlibdeps finds the C library in the dpkg database.
  set(SHISOKU_CROSS_SHLIBS_FOLDER "")
  # The dynamic test executables run on the same C library, the system's
  # root being qemu's: its ld.so, and libstdc++6 of that architecture. (The
  # cross package's ld.so would load this libc.so.6, found first in
  # /lib/<triplet>, and the two do not work together.)
  if(NOT EXISTS ${shisoku_multiarch}/libstdc++.so.6)
    message(FATAL_ERROR "no ${shisoku_multiarch}/libstdc++.so.6, which the "
            "test executables load: apt-get install libstdc++6:${shisoku_arch}")
  endif()
  set(shisoku_guest_root /)
elseif(SHISOKU_CROSS_C_LIBRARY STREQUAL "cross")
  # dpkg-shlibdeps is told the cross package's folder, outside the
  # multiarch ones.
  set(SHISOKU_CROSS_SHLIBS_FOLDER ${CMAKE_FIND_ROOT_PATH}/lib)
  set(shisoku_guest_root ${CMAKE_FIND_ROOT_PATH})
else()
  message(FATAL_ERROR "SHISOKU_CROSS_C_LIBRARY is '${SHISOKU_CROSS_C_LIBRARY}': multiarch or cross")
endif()
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# No binfmt_misc is assumed: CTest starts each test executable through qemu
# itself, and the tests that start the program as a process are told the
# same emulator (SHISOKU_RUNNER). The programs are static; the test
# executables are dynamic, and qemu's root (-L) is where their C library
# lies (above).
find_program(SHISOKU_QEMU NAMES qemu-${CMAKE_SYSTEM_PROCESSOR} qemu-${CMAKE_SYSTEM_PROCESSOR}-static)
if(SHISOKU_QEMU)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${SHISOKU_QEMU} -L ${shisoku_guest_root})
endif()
