// word_table_chars: the same table of words as word_table, written one character at
// a time, each row from the byte before its NUL back to its first.
#include <cstdio>

#include "console_io.hpp"

// Writes the n rows of s, each character by character from its last to its first.
static void put_strary2(const char s[][6], int n)
{
    for (int i = 0; i < n; i++) {
        std::printf("s[%d] = \"", i);
        int length = 0;
        while (s[i][length] != '\0')
            length++;
        for (int j = length - 1; j >= 0; j--)
            std::putchar(s[i][j]);
        std::puts("\"");
    }
}

int main()
{
    const char s[3][6] = {"Turbo", "NA", "DOHC"};

    put_strary2(s, 3);
    return exit_status();
}
