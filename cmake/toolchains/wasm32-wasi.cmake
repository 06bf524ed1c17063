# WebAssembly build with Debian's clang-14 and wasi-libc (packages wasi-libc,
# libc++-14-dev-wasm32, libc++abi-14-dev-wasm32, libclang-rt-14-dev-wasm32); the
# programs and tests then run under Node's own WASI.
set(CMAKE_SYSTEM_NAME WASI)
set(CMAKE_SYSTEM_PROCESSOR wasm32)
# CMake 3.25 has no platform file for WASI: ours is in cmake/Platform.
list(APPEND CMAKE_MODULE_PATH "${CMAKE_CURRENT_LIST_DIR}/..")

find_program(CLANGXX_COMMAND NAMES clang++-14 clang++ REQUIRED)
set(CMAKE_CXX_COMPILER "${CLANGXX_COMMAND}")
set(CMAKE_CXX_COMPILER_TARGET wasm32-wasi)
set(CMAKE_SYSROOT /usr)  # wasi-libc's include/wasm32-wasi and lib/wasm32-wasi
# WASI has no exceptions: what would throw (only the unit tests' containers) aborts.
set(CMAKE_CXX_FLAGS_INIT -fno-exceptions)

set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)

find_program(NODE_COMMAND node REQUIRED)
# --no-warnings: Node's WASI is experimental and says so on standard error otherwise.
set(CMAKE_CROSSCOMPILING_EMULATOR "${NODE_COMMAND};--no-warnings;${CMAKE_CURRENT_LIST_DIR}/../../tests/wasi_run.mjs")
# Node for a tool that runs a large WebAssembly module for a short while (binaryen.js in
# the build, the page's clang in the tests): V8's baseline tier alone, each function
# compiled when it is first called, instead of the whole module at once and then again,
# optimized, in the background. The same bytes come out, for a third of the CPU time.
set(CONSOLE_NODE_BASELINE "${NODE_COMMAND};--liftoff-only;--wasm-lazy-compilation")
