# What the Linux cross builds share, included by each toolchain file after it
# has set CMAKE_SYSTEM_PROCESSOR, SHISOKU_CROSS_TRIPLET and
# SHISOKU_CROSS_C_LIBRARY: Debian's cross compiler for the triplet, its
# libraries as the root of every search, and qemu-user as the emulator that
# CTest starts each test executable with.
#
# SHISOKU_CROSS_C_LIBRARY says which C library the programs are built with:
#   sysroot    Debian's own libc6-dev of that architecture, at the version
#              with the release's security updates, unpacked from Debian's
#              packages into a sysroot (SHISOKU_SYSROOT) by
#              tools/debian_sysroot.py when the build is configured, and
#              never installed on this machine. The compiler reads its
#              headers in place of the cross package's, the link takes its
#              crt files and libraries, and the test executables run on its
#              ld.so and libc.so.6 (qemu -L).
#   cross      the libc6-dev-<arch>-cross package under /usr/<triplet>, for
#              a processor that is not a Debian release architecture.
# The link maps show which one a program took (tools/linked_packages.py).

set(CMAKE_SYSTEM_NAME Linux)

find_program(SHISOKU_CROSS_CXX NAMES ${SHISOKU_CROSS_TRIPLET}-g++ REQUIRED)
find_program(SHISOKU_CROSS_CC NAMES ${SHISOKU_CROSS_TRIPLET}-gcc REQUIRED)
set(CMAKE_C_COMPILER ${SHISOKU_CROSS_CC})
set(CMAKE_CXX_COMPILER ${SHISOKU_CROSS_CXX})

set(CMAKE_FIND_ROOT_PATH /usr/${SHISOKU_CROSS_TRIPLET})

if(SHISOKU_CROSS_C_LIBRARY STREQUAL "sysroot")
  execute_process(COMMAND dpkg-architecture -t${SHISOKU_CROSS_TRIPLET}
                          -qDEB_HOST_ARCH
                  OUTPUT_VARIABLE shisoku_arch
                  OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
  # One sysroot per architecture for every build tree, kept beside the
  # release's source cache: the compiler flags name it, and build trees
  # whose flags differ are not configured alike (tools/release.sh --reuse).
  if(DEFINED ENV{XDG_CACHE_HOME} AND NOT "$ENV{XDG_CACHE_HOME}" STREQUAL "")
    set(shisoku_cache $ENV{XDG_CACHE_HOME})
  else()
    set(shisoku_cache $ENV{HOME}/.cache)
  endif()
  set(SHISOKU_SYSROOT ${shisoku_cache}/shisoku/sysroots/${shisoku_arch}
      CACHE PATH "Debian's ${shisoku_arch} C library, unpacked (tools/debian_sysroot.py)")
  list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES SHISOKU_SYSROOT)
  # Made, or checked to hold apt's candidates, once per configuration; the
  # compiler checks' own projects take it as it is.
  get_property(shisoku_in_try_compile GLOBAL PROPERTY IN_TRY_COMPILE)
  if(NOT shisoku_in_try_compile)
    find_program(SHISOKU_PYTHON3 python3 REQUIRED)
    execute_process(COMMAND ${SHISOKU_PYTHON3}
                            ${CMAKE_CURRENT_LIST_DIR}/../tools/debian_sysroot.py
                            ${shisoku_arch} ${SHISOKU_SYSROOT}
                    OUTPUT_QUIET RESULT_VARIABLE shisoku_sysroot_failed)
    if(shisoku_sysroot_failed)
      message(FATAL_ERROR "no sysroot in ${SHISOKU_SYSROOT} (above): "
              "tools/debian_sysroot.py ${shisoku_arch} ${SHISOKU_SYSROOT}")
    endif()
  endif()
  set(shisoku_libraries ${SHISOKU_SYSROOT}/usr/lib/${SHISOKU_CROSS_TRIPLET})
  # The compiler's own include folders, in its order, with the cross C
  # library's folder (/usr/<triplet>/include) left out.
  execute_process(COMMAND ${SHISOKU_CROSS_CXX} -dumpversion
                  OUTPUT_VARIABLE shisoku_gcc OUTPUT_STRIP_TRAILING_WHITESPACE)
  execute_process(COMMAND ${SHISOKU_CROSS_CXX} -print-file-name=include
                  OUTPUT_VARIABLE shisoku_gcc_include
                  OUTPUT_STRIP_TRAILING_WHITESPACE)
  set(shisoku_cxx_include /usr/${SHISOKU_CROSS_TRIPLET}/include/c++/${shisoku_gcc})
  set(shisoku_c_headers "-isystem ${shisoku_gcc_include} -isystem ${SHISOKU_SYSROOT}/usr/include/${SHISOKU_CROSS_TRIPLET} -isystem ${SHISOKU_SYSROOT}/usr/include")
  set(CMAKE_C_FLAGS_INIT "-nostdinc ${shisoku_c_headers}")
  set(CMAKE_CXX_FLAGS_INIT "-nostdinc -isystem ${shisoku_cxx_include} -isystem ${shisoku_cxx_include}/${SHISOKU_CROSS_TRIPLET} -isystem ${shisoku_cxx_include}/backward ${shisoku_c_headers}")
  # crt files and libraries from the sysroot, searched first; the linker's
  # sysroot is it too, so that libc.so's absolute paths lead into it. The
  # test executables, the one dynamic link, take the C++ runtime
  # statically, like the packages' programs: the sysroot needs no
  # libstdc++6 or libgcc-s1.
  set(CMAKE_EXE_LINKER_FLAGS_INIT "-B${shisoku_libraries}/ -L${shisoku_libraries} -Wl,--sysroot=${SHISOKU_SYSROOT} -static-libstdc++ -static-libgcc")
  # dpkg-shlibdeps takes libc6's symbols from the sysroot's DEBIAN folder.
  set(SHISOKU_CROSS_SHLIBS_OPTION -S${SHISOKU_SYSROOT})
  set(shisoku_guest_root ${SHISOKU_SYSROOT})
elseif(SHISOKU_CROSS_C_LIBRARY STREQUAL "cross")
  # dpkg-shlibdeps is told the cross package's folder, outside the
  # multiarch ones.
  set(SHISOKU_CROSS_SHLIBS_OPTION -l${CMAKE_FIND_ROOT_PATH}/lib)
  set(shisoku_guest_root ${CMAKE_FIND_ROOT_PATH})
else()
  message(FATAL_ERROR "SHISOKU_CROSS_C_LIBRARY is '${SHISOKU_CROSS_C_LIBRARY}': sysroot or cross")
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
