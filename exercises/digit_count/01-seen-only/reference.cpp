// digit_count: a table of counters indexed by a character's distance from '0'.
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

int main()
{
    char word[128];
    int counts[10] = {0};

    std::printf("문자열을 입력해 주세요 : ");
    if (!read_word(word, sizeof word))
        return exit_status(false);

    str_dcount(word, counts);
    std::puts("숫자가 나타난 횟수");
    bool any = false;
    for (int i = 0; i < 10; i++)
        if (counts[i] > 0) {
            std::printf("'%d' : %d\n", i, counts[i]);
            any = true;
        }
    if (!any)
        std::puts("숫자가 없습니다.");
    return exit_status();
}
