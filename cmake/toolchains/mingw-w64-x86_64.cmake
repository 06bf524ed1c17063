# Cross build for 64-bit Windows with Debian's mingw-w64 (g++-mingw-w64-x86-64); the
# programs and tests then run under Wine.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++)
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)
set(CMAKE_OBJDUMP x86_64-w64-mingw32-objdump)

set(CMAKE_FIND_ROOT_PATH /usr/x86_64-w64-mingw32)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)

# Hardened as Debian builds its packages (the release preset), as far as mingw-w64
# goes: the stack protector and fortified string and memory calls, whose libssp is
# linked statically (ConsoleProgram.cmake). Of the rest, relro and now have no PE
# form; Windows probes every large stack frame already, as -fstack-clash-protection
# would; and -fcf-protection's branch marks mean nothing to Windows, whose shadow
# stack asks for a PE flag that this GNU ld (2.40) cannot set.
set(CMAKE_C_FLAGS_INIT "-fstack-protector-strong -D_FORTIFY_SOURCE=2")
set(CMAKE_CXX_FLAGS_INIT "-fstack-protector-strong -D_FORTIFY_SOURCE=2")

find_program(WINE_COMMAND NAMES wine64 wine REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR "${WINE_COMMAND}")
