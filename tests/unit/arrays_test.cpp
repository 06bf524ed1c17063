// Helpers of the array programs called with counts that the programs never pass.
#define main matrix_totals_main
#include "../../arrays/matrix_totals.cpp"
#undef main
// A second name for main, because both included programs and the test's own main share one
// translation unit.
#define main array_copy_main
#include "../../arrays/array_copy.cpp"
#undef main

#include "check.hpp"

int main()
{
    const int m[2][3] = {{1, 2, 3}, {-4, 5, 6}};
    CHECK(sum_ary2D(m, 0) == 0);
    CHECK(sum_ary2D(m, 2) == 13);
    CHECK(captured([&] { put_ary2D(m, 0); }).empty());
    // m + 1 steps over a whole row, so only -4, 5, 6 are written.
    CHECK(captured([&] { put_ary2D(m + 1, 1); }) == "  -4   5   6\n");

    int a[3] = {7, 8, 9};
    const int b[3] = {1, 2, 3};
    cpy_ary(a, b, 0);
    cpy_ary(a, b, -1);
    CHECK(a[0] == 7 && a[1] == 8 && a[2] == 9);
    // Two of three elements are copied; a[2] must keep its 9.
    cpy_ary(a, b, 2);
    CHECK(a[0] == 1 && a[1] == 2 && a[2] == 9);
    return report();
}
