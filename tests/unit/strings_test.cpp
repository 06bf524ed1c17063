// String helpers on inputs that the programs' own data does not hold.
#define main digit_count_main
#include "../../strings/digit_count.cpp"
#undef main
#define main word_copy_main
#include "../../strings/word_copy.cpp"
#undef main
#define main word_table_chars_main
#include "../../strings/word_table_chars.cpp"
#undef main

#include <cstring>

#include "check.hpp"

int main()
{
    int cnt[10] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 5};
    str_dcount("9a9", cnt);
    str_dcount("", cnt);
    CHECK(cnt[9] == 7);  // counts add to what is there
    CHECK(cnt[0] == 0);

    char d[8] = "ABCDEF";
    CHECK(str_copy(d, "xy") == d);
    CHECK(std::strcmp(d, "xy") == 0 && d[3] == 'D' && d[5] == 'F');
    CHECK(str_copy(d, "") == d && d[0] == '\0' && d[1] == 'y');

    const char rows[2][6] = {"", "abcde"};
    CHECK(captured([&] { put_strary2(rows, 2); }) == "s[0] = \"\"\ns[1] = \"abcde\"\n");
    return report();
}
