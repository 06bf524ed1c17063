// string_to_int: the integer that a word's leading decimal digits spell, with an
// optional sign, as atoi reads it, and the rest of the word: strtol tells where in the
// word's array it stopped.
#include <climits>
#include <cstdio>
#include <cstdlib>

#include "console_io.hpp"

// Converts s as atoi does, but a value beyond int gives the nearest int limit, where
// atoi's result would be undefined. strtol saturates at the long limits, which on some
// platforms lie beyond int's. *rest is set to the first byte of s not read.
static int atoi_clamped(const char s[], const char** rest)
{
    char* end;
    const long value = std::strtol(s, &end, 10);
    *rest = end;
    if (value > INT_MAX)
        return INT_MAX;
    if (value < INT_MIN)
        return INT_MIN;
    return static_cast<int>(value);
}

int main()
{
    char word[128];

    std::printf("문자열을 입력해 주세요 : ");
    if (!read_word(word, sizeof word))
        return exit_status(false);

    const char* rest;
    std::printf("정수로 변환하면 %d입니다.\n", atoi_clamped(word, &rest));
    if (*rest != '\0')
        std::printf("숫자 뒤에 남은 글자 : \"%s\"\n", rest);
    return exit_status();
}
