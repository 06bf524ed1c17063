// string_forms: a string held in an array owns a copy of its characters; a string
// reached through a pointer lives wherever the pointer points, in read-only constant
// data first and then in the array, whose changes it shows.
#include <cstdio>

#include "console_io.hpp"

int main()
{
    char str[4] = "ABC";
    const char* ptr = "123";

    std::printf("str = \"%s\"\n", str);
    std::printf("ptr = \"%s\"\n", ptr);
    ptr = str;
    str[0] = 'Z';
    std::printf("str = \"%s\"\n", str);
    std::printf("ptr = \"%s\"\n", ptr);
    return exit_status();
}
