// word_table_chars: the same table of words as word_table, written one character at
// a time by walking each row up to its NUL, with a dash between two characters.
#include <cstdio>

#include "console_io.hpp"

// Writes the n rows of s, each character by character up to the row's NUL, a dash
// before every character but the first.
static void put_strary2(const char s[][6], int n)
{
    for (int i = 0; i < n; i++) {
        std::printf("s[%d] = \"", i);
        for (int j = 0; s[i][j] != '\0'; j++) {
            if (j > 0)
                std::putchar('-');
            std::putchar(s[i][j]);
        }
        std::puts("\"");
    }
}

int main()
{
    const char s[3][6] = {"Turbo", "NA", "DOHC"};

    put_strary2(s, 3);
    return exit_status();
}
