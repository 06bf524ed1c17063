// word_copy: a string appended to another: the walk starts at the destination's NUL,
// and stops after the source's NUL or where the destination has room for a NUL only.
// Bytes of the destination behind the copied NUL keep their old values.
#include <cstddef>
#include <cstdio>

#include "console_io.hpp"

// Appends the string s to the string in d, which holds `size` bytes: as much of s as
// fits before d's last byte, and a NUL. Returns d.
static char* str_append(char d[], const char s[], std::size_t size)
{
    std::size_t i = 0;
    while (d[i] != '\0')
        i++;
    for (std::size_t j = 0; i + 1 < size && s[j] != '\0'; j++)
        d[i++] = s[j];
    d[i] = '\0';
    return d;
}

int main()
{
    char str[128] = "ABC";
    char word[128];

    std::printf("str = \"%s\"\n", str);
    std::printf("복사할 문자열 : ");
    if (!read_word(word, sizeof word))
        return exit_status(false);

    str_append(str, word, sizeof str);
    std::puts("이어 붙였습니다.");
    std::printf("str = \"%s\"\n", str);
    return exit_status();
}
