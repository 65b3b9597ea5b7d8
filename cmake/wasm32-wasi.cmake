# The calculator compiled to WebAssembly, and the static web site around it:
#   cmake -S . -B build-web -DCMAKE_TOOLCHAIN_FILE=cmake/wasm32-wasi.cmake
#   cmake --build build-web        # the site is build-web/web/
# Debian's clang with wasi-libc and the -dev-wasm32 runtime packages:
#   apt-get install clang-19 lld-19 libclang-rt-19-dev-wasm32 \
#     libc++-19-dev-wasm32 libc++abi-19-dev-wasm32 wasi-libc binaryen nodejs npm
# The top CMakeLists includes cmake/web.cmake for this system.

set(CMAKE_SYSTEM_NAME WASI)
set(CMAKE_SYSTEM_VERSION 1)
set(CMAKE_SYSTEM_PROCESSOR wasm32)
# This CMake has no platform file for WASI: ours is in cmake/wasi/.
list(APPEND CMAKE_MODULE_PATH ${CMAKE_CURRENT_LIST_DIR}/wasi)

set(SHISOKU_WASM_TRIPLE wasm32-wasi)
find_program(SHISOKU_WASM_CXX NAMES clang++-19 clang++ REQUIRED)
set(CMAKE_CXX_COMPILER ${SHISOKU_WASM_CXX})
set(CMAKE_CXX_COMPILER_TARGET ${SHISOKU_WASM_TRIPLE})
set(CMAKE_C_COMPILER_TARGET ${SHISOKU_WASM_TRIPLE})
# A test program of CMake's own cannot run here; a static library is enough
# to show that the compiler works.
set(CMAKE_TRY_COMPILE_TARGET_TYPE STATIC_LIBRARY)

# Debian's wasm32 libc++abi is built without exceptions. clang finds
# wasi-libc and libc++ for the target by itself, and links with wasm-ld from
# lld-19, which sits beside it.
set(CMAKE_CXX_FLAGS_INIT "-fno-exceptions")

# No x87 here: the working precision is our own integer code. Everything is
# linked statically anyway, and the native tests are not cross-built.
set(SHISOKU_ARITHMETIC software CACHE STRING "Working precision" FORCE)
set(SHISOKU_STATIC OFF CACHE BOOL "" FORCE)
set(SHISOKU_TESTS OFF CACHE BOOL "" FORCE)

set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
