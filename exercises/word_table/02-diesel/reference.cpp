// word_table: a table of short words in a two-dimensional character array, each row
// a string of its own, written with "%s". A row holds the longest word and its NUL.
#include <cstdio>

#include "console_io.hpp"

// Writes the n rows of s, each as a whole string.
static void put_strary(const char s[][7], int n)
{
    for (int i = 0; i < n; i++)
        std::printf("s[%d] = \"%s\"\n", i, s[i]);
}

int main()
{
    const char s[4][7] = {"Turbo", "NA", "DOHC", "Diesel"};

    put_strary(s, 4);
    return exit_status();
}
