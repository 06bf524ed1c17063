// matrix_totals: a two-dimensional array travels into a function as rows of fixed
// width plus a row count, so one function serves matrices of any number of rows.
#include <cstdio>

#include "console_io.hpp"

// Writes the n rows of a, one line per row, each ended by its own total.
static void put_ary2D(const int a[][3], int n)
{
    for (int i = 0; i < n; i++) {
        int row = 0;
        for (int j = 0; j < 3; j++) {
            std::printf("%4d", a[i][j]);
            row += a[i][j];
        }
        std::printf(" =%5d\n", row);
    }
}

// Returns the total of all 3n elements of a.
static int sum_ary2D(const int a[][3], int n)
{
    int sum = 0;
    for (int i = 0; i < n; i++)
        for (int j = 0; j < 3; j++)
            sum += a[i][j];
    return sum;
}

int main()
{
    const int m1[4][3] = {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}, {10, 11, 12}};
    const int m2[2][3] = {{1, 3, 5}, {7, 9, 11}};

    std::puts("2차원 배열m1");
    put_ary2D(m1, 4);
    std::printf("합계는%d입니다.\n", sum_ary2D(m1, 4));
    std::puts("2차원 배열m2");
    put_ary2D(m2, 2);
    std::printf("합계는%d입니다.\n", sum_ary2D(m2, 2));
    return exit_status();
}
