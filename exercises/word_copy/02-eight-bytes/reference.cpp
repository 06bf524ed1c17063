// word_copy: a string copy that walks both strings by index and stops after the NUL,
// or earlier, when the destination is full: it always ends the copy with a NUL.
// Bytes of the destination behind the copied NUL keep their old values.
#include <cstddef>
#include <cstdio>

#include "console_io.hpp"

// Copies the string s into d, which holds `size` bytes (at least 1): at most size-1
// bytes of it and a NUL. Returns d.
static char* str_copy(char d[], const char s[], std::size_t size)
{
    std::size_t i = 0;
    while (i + 1 < size && s[i] != '\0') {
        d[i] = s[i];
        i++;
    }
    d[i] = '\0';
    return d;
}

int main()
{
    char str[8] = "ABC";
    char word[128];

    std::printf("str = \"%s\"\n", str);
    std::printf("복사할 문자열 : ");
    if (!read_word(word, sizeof word))
        return exit_status(false);

    str_copy(str, word, sizeof str);
    std::puts("복사했습니다.");
    std::printf("str = \"%s\"\n", str);
    return exit_status();
}
