// case_convert: functions that walk a string by index up to its NUL and change it in
// place. Only ASCII letters change: no locale is set, and every byte goes to toupper
// and tolower as a value from 0 to 255, so bytes of 0x80 and above come back as they were.
#include <cctype>
#include <cstdio>

#include "console_io.hpp"

// Converts every byte of the string s to upper case, in place.
static void str_toupper(char s[])
{
    for (int i = 0; s[i] != '\0'; i++)
        s[i] = static_cast<char>(std::toupper(static_cast<unsigned char>(s[i])));
}

// Converts every byte of the string s to lower case, in place.
static void str_tolower(char s[])
{
    for (int i = 0; s[i] != '\0'; i++)
        s[i] = static_cast<char>(std::tolower(static_cast<unsigned char>(s[i])));
}

int main()
{
    char word[128];

    std::printf("문자열을 입력해 주세요 : ");
    if (!read_word(word, sizeof word))
        return exit_status(false);

    str_toupper(word);
    std::printf("대문자 : %s\n", word);
    str_tolower(word);
    std::printf("소문자 : %s\n", word);
    // A word read is never empty, so word[0] is its first byte, not the NUL.
    word[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(word[0])));
    std::printf("첫 글자만 대문자 : %s\n", word);
    return exit_status();
}
