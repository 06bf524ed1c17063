// word_table: a table of short words in a two-dimensional character array, each row
// a string of its own, written with "%s" and its length, which ends at the row's NUL
// and not at the row's end.
#include <cstdio>
#include <cstring>

#include "console_io.hpp"

// Writes the n rows of s, each as a whole string and its length.
static void put_strary(const char s[][6], int n)
{
    for (int i = 0; i < n; i++)
        std::printf("s[%d] = \"%s\" (%zu)\n", i, s[i], std::strlen(s[i]));
}

int main()
{
    const char s[3][6] = {"Turbo", "NA", "DOHC"};

    put_strary(s, 3);
    return exit_status();
}
