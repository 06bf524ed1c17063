// string_forms: a string held in an array owns a copy of its characters, which the
// program may change; a string reached through a pointer lives in read-only constant data.
#include <cstdio>

#include "console_io.hpp"

int main()
{
    char str[4] = "ABC";
    const char* ptr = "123";

    str[0] = 'X';
    std::printf("str = \"%s\"\n", str);
    std::printf("ptr = \"%s\"\n", ptr);
    return exit_status();
}
