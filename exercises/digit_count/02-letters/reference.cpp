// digit_count: tables of counters indexed by a character's distance from '0', and
// from 'a' for the letters; a byte is checked to be one before it becomes an index.
#include <cctype>
#include <cstdio>

#include "console_io.hpp"

// Adds 1 to cnt[d] for every digit d in the string s; cnt holds 10 counters and is
// not cleared first.
static void str_dcount(const char s[], int cnt[])
{
    for (int i = 0; s[i] != '\0'; i++)
        if (s[i] >= '0' && s[i] <= '9')
            cnt[s[i] - '0']++;
}

// Adds 1 to cnt[k] for every ASCII letter of the string s, k being its distance from
// 'a' in lower case; cnt holds 26 counters and is not cleared first.
static void str_lcount(const char s[], int cnt[])
{
    for (int i = 0; s[i] != '\0'; i++) {
        const int c = std::tolower(static_cast<unsigned char>(s[i]));
        if (c >= 'a' && c <= 'z')
            cnt[c - 'a']++;
    }
}

int main()
{
    char word[128];
    int counts[10] = {0};
    int letters[26] = {0};

    std::printf("문자열을 입력해 주세요 : ");
    if (!read_word(word, sizeof word))
        return exit_status(false);

    str_dcount(word, counts);
    std::puts("숫자가 나타난 횟수");
    for (int i = 0; i < 10; i++)
        std::printf("'%d' : %d\n", i, counts[i]);
    str_lcount(word, letters);
    std::puts("글자가 나타난 횟수");
    for (int i = 0; i < 26; i++)
        if (letters[i] > 0)
            std::printf("'%c' : %d\n", 'a' + i, letters[i]);
    return exit_status();
}
