// word_copy: a string copy that walks both strings by index and stops after the NUL.
// Bytes of the destination behind the copied NUL keep their old values.
#include <cstdio>

#include "console_io.hpp"

// Copies the string s, its NUL included, into d; returns the bytes before the NUL.
static int str_copy(char d[], const char s[])
{
    int i = 0;
    while ((d[i] = s[i]) != '\0')
        i++;
    return i;
}

int main()
{
    char str[128] = "ABC";
    char word[128];

    std::printf("str = \"%s\"\n", str);
    std::printf("복사할 문자열 : ");
    if (!read_word(word, sizeof word))
        return exit_status(false);

    const int copied = str_copy(str, word);
    std::printf("%d바이트를 복사했습니다.\n", copied);
    std::printf("str = \"%s\"\n", str);
    return exit_status();
}
