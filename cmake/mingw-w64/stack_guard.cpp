// The stack protector's guard, and what ends a program whose stack was smashed or whose
// fortified call would have overrun, for the mingw-w64 builds (ConsoleProgram.cmake
// links it into each program). GCC's libssp has them too, but it seeds its guard with
// CryptGenRandom, and that would make every program import ADVAPI32.dll as well as
// KERNEL32.dll and msvcrt.dll. The fortified calls themselves (__memcpy_chk and the
// others) are still linked from libssp, statically, and end here when a check fails.
// The names are the ones that GCC's code and libssp use.
#define _CRT_RAND_S  // declares rand_s: random numbers from the system, through msvcrt
#include <cstdint>
#include <cstdio>
#include <cstdlib>

extern "C" {

// The value that each protected function keeps below its arrays and checks before it
// returns. It is fixed until seed_guard runs, before any of the program's own code.
std::uintptr_t __stack_chk_guard = 0xFF0A0D00u;

// Ends the program: a protected function found its copy of the guard overwritten.
[[noreturn]] void __stack_chk_fail(void)
{
    std::fputs("*** stack smashing detected ***: terminated\n", stderr);
    std::abort();
}

// Ends the program: a fortified call was about to write past the end of its buffer.
[[noreturn]] void __chk_fail(void)
{
    std::fputs("*** buffer overflow detected ***: terminated\n", stderr);
    std::abort();
}
}

// Sets the guard to 64 random bits with the lowest byte zero, as glibc does, so that a
// runaway string copy stops at the guard or cannot write it whole. Not protected itself,
// since it changes the guard that its own check would compare against.
__attribute__((constructor(101), no_stack_protector)) static void seed_guard()
{
    unsigned int high = 0;
    unsigned int low = 0;
    if (rand_s(&high) == 0 && rand_s(&low) == 0)
        __stack_chk_guard = (std::uintptr_t{high} << 32 | low) & ~std::uintptr_t{0xFF};
}
