# The WebAssembly System Interface as a CMake platform, for
# cmake/wasm32-wasi.cmake: programs are single .wasm modules, libraries
# static archives, and there are no shared libraries.
set(CMAKE_EXECUTABLE_SUFFIX .wasm)
set(CMAKE_STATIC_LIBRARY_PREFIX lib)
set(CMAKE_STATIC_LIBRARY_SUFFIX .a)
set_property(GLOBAL PROPERTY TARGET_SUPPORTS_SHARED_LIBS FALSE)
