// A program that breaks its own stack on request, so that the hardening test sees the
// stack protector and the fortified calls stop it. `guard` prints the stack protector's
// guard; `stack N` writes N bytes into a 16-byte array one by one, which only the guard
// can catch; `copy N` copies N bytes into it with memcpy, which the fortified memcpy
// catches before it writes. Exit status 0 when nothing was caught.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

extern "C" std::uintptr_t __stack_chk_guard;

// Writes n bytes from p on, one by one: out of sight of the caller's array size, so
// that neither the compiler nor the fortified calls can stop it.
__attribute__((noinline)) static void put_bytes(char* p, std::size_t n)
{
    for (std::size_t i = 0; i < n; i++)
        p[i] = 'x';
}

// Writes n bytes into a 16-byte array, then prints what it holds.
__attribute__((noinline)) static void fill_by_hand(std::size_t n)
{
    char word[16];
    put_bytes(word, n);
    std::printf("%c\n", word[0]);
}

// Copies n bytes into a 16-byte array with memcpy, then prints what it holds.
__attribute__((noinline)) static void fill_by_copy(std::size_t n)
{
    static const char source[256] = {'x'};
    char word[16];
    std::memcpy(word, source, n);
    std::printf("%c\n", word[0]);
}

int main(int argc, char** argv)
{
    if (argc == 2 && std::strcmp(argv[1], "guard") == 0) {
        std::printf("%016llx\n", static_cast<unsigned long long>(__stack_chk_guard));
        return 0;
    }
    if (argc != 3)
        return 2;
    const auto n = static_cast<std::size_t>(std::strtoul(argv[2], nullptr, 10));
    if (n > 256)
        return 2;
    if (std::strcmp(argv[1], "stack") == 0)
        fill_by_hand(n);
    else if (std::strcmp(argv[1], "copy") == 0)
        fill_by_copy(n);
    else
        return 2;
    return 0;
}
