// case_convert: functions that walk a string by index up to its NUL and change it in
// place. Only ASCII letters change: no locale is set, and every byte goes to toupper
// and tolower as a value from 0 to 255, so bytes of 0x80 and above come back as they were.
// The word as typed is copied first: the conversions in place leave nothing of it.
#include <cctype>
#include <cstdio>
#include <cstring>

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

// Swaps the case of every ASCII letter of the string s, in place.
static void str_swapcase(char s[])
{
    for (int i = 0; s[i] != '\0'; i++) {
        const int c = static_cast<unsigned char>(s[i]);
        s[i] = static_cast<char>(std::isupper(c) ? std::tolower(c) : std::toupper(c));
    }
}

int main()
{
    char word[128];
    char typed[128];

    std::printf("문자열을 입력해 주세요 : ");
    if (!read_word(word, sizeof word))
        return exit_status(false);
    std::strcpy(typed, word);  // both hold 128 bytes; the word read is at most 127 and its NUL

    str_toupper(word);
    std::printf("대문자 : %s\n", word);
    str_tolower(word);
    std::printf("소문자 : %s\n", word);
    str_swapcase(typed);
    std::printf("뒤바꾸면 : %s\n", typed);
    return exit_status();
}
