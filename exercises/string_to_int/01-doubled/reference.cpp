// string_to_int: the integer that a word's leading decimal digits spell, with an
// optional sign, as atoi reads it, and that integer doubled, which may lie beyond int.
#include <climits>
#include <cstdio>
#include <cstdlib>

#include "console_io.hpp"

// Converts s as atoi does, but a value beyond int gives the nearest int limit, where
// atoi's result would be undefined. strtol saturates at the long limits, which on some
// platforms lie beyond int's.
static int atoi_clamped(const char s[])
{
    const long value = std::strtol(s, nullptr, 10);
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

    const int value = atoi_clamped(word);
    std::printf("정수로 변환하면 %d입니다.\n", value);
    // Twice an int always fits in a long long; twice INT_MAX does not fit in an int.
    std::printf("두 배는 %lld입니다.\n", static_cast<long long>(value) * 2);
    return exit_status();
}
