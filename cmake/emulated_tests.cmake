# Included by the top CMakeLists.txt for a cross build to Linux.
#
# The whole test suite of a cross build for another Linux processor
# (cmake/aarch64-linux-gnu.cmake and its kind), run on this machine under
# the emulator the toolchain file names in CMAKE_CROSSCOMPILING_EMULATOR.
#
# - The GoogleTest executables are cross-compiled like the program, and
#   CTest starts each through the emulator.
# - The tests that start the program as a process of their own (those
#   declared with PROGRAMS) get the emulator in SHISOKU_RUNNER: with no
#   binfmt_misc, an emulated test cannot execute a foreign program itself.
# - The terminal and stream tests are Python run by the host's python3;
#   they get the emulator with --runner.
# - Tests that use the x87 unit or a C library conversion as their oracle
#   hold only on x86 and are not registered here (SHISOKU_X86).
# - same_bytes_as_native runs whole sessions through the native programs
#   (SHISOKU_NATIVE_BUILD) and the emulated ones, which must agree byte for
#   byte (tests/program/same_bytes.py).

# Debian's libgtest-dev holds host libraries only; its googletest package
# holds the sources, built here with the cross compiler.
set(SHISOKU_GOOGLETEST_SOURCE /usr/src/googletest CACHE PATH
    "GoogleTest sources, built with the cross compiler")
if(NOT EXISTS ${SHISOKU_GOOGLETEST_SOURCE}/CMakeLists.txt)
  message(FATAL_ERROR "no GoogleTest sources in ${SHISOKU_GOOGLETEST_SOURCE} "
                      "(apt-get install googletest), or -DSHISOKU_TESTS=OFF")
endif()
enable_language(C)  # GoogleTest's project asks for it
set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
add_subdirectory(${SHISOKU_GOOGLETEST_SOURCE}
                 ${PROJECT_BINARY_DIR}/googletest EXCLUDE_FROM_ALL SYSTEM)
# GCC 12 sees a string overlap that cannot happen in GoogleTest's own code
# (a false -Wrestrict); the warning is GoogleTest's, not ours.
target_compile_options(gtest PRIVATE -Wno-restrict)

# The emulator for the program itself: the first word of the command that
# starts the test executables. The program is static, so the emulator
# needs nothing else; the tests pass it as one path.
if(CMAKE_CROSSCOMPILING_EMULATOR)
  list(GET CMAKE_CROSSCOMPILING_EMULATOR 0 SHISOKU_PROGRAM_RUNNER)
  message(STATUS "tests run under ${SHISOKU_PROGRAM_RUNNER}")
  if(NOT SHISOKU_STATIC)
    message(WARNING "the tests start the program under ${SHISOKU_PROGRAM_RUNNER} "
                    "alone, which needs SHISOKU_STATIC=ON")
  endif()
else()
  message(WARNING "no emulator for ${CMAKE_SYSTEM_PROCESSOR} (install "
                  "qemu-user): no tests registered")
  return()
endif()

# The host's compiled locales are in its own byte order, which a big-endian
# guest's C library cannot read: the UTF-8 width test there gets a C.UTF-8
# compiled for it, through LOCPATH in the guest's environment.
if(CMAKE_CXX_BYTE_ORDER STREQUAL "BIG_ENDIAN")
  find_program(SHISOKU_LOCALEDEF localedef REQUIRED)
  set(locales ${PROJECT_BINARY_DIR}/guest-locale)
  file(MAKE_DIRECTORY ${locales})
  execute_process(COMMAND ${SHISOKU_LOCALEDEF} --big-endian -i C -f UTF-8
                          ${locales}/C.UTF-8
                  RESULT_VARIABLE localedef_status OUTPUT_QUIET ERROR_QUIET)
  if(NOT localedef_status EQUAL 0)
    message(FATAL_ERROR "localedef could not compile a big-endian C.UTF-8")
  endif()
  list(INSERT CMAKE_CROSSCOMPILING_EMULATOR 1 -E LOCPATH=${locales})
endif()

add_subdirectory(tests)

# The same sessions through the native programs and the emulated ones give
# the same bytes and statuses (tests/program/same_bytes.py). The native
# programs come from a build of this tree for this machine, made first.
set(SHISOKU_NATIVE_BUILD ${PROJECT_SOURCE_DIR}/build CACHE PATH
    "The native build folder whose programs the emulated ones are compared with")
find_package(Python3 COMPONENTS Interpreter)
if(Python3_Interpreter_FOUND)
  add_test(NAME same_bytes_as_native
           COMMAND ${Python3_EXECUTABLE}
                   ${PROJECT_SOURCE_DIR}/tests/program/same_bytes.py
                   --native ${SHISOKU_NATIVE_BUILD}
                   --cross ${PROJECT_BINARY_DIR}
                   --runner ${SHISOKU_PROGRAM_RUNNER})
  set_tests_properties(same_bytes_as_native PROPERTIES TIMEOUT 900)
else()
  include(${PROJECT_SOURCE_DIR}/cmake/missing_prerequisite.cmake)
  shisoku_missing_prerequisite(same_bytes_as_native
    "python3 not found: the comparison with the native programs needs Debian's python3")
endif()
