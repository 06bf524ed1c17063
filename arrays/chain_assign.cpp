// chain_assign: one chained assignment sets every element; it runs from right to
// left, each element taking the value of the one to its right.
#include <cstdio>

#include "console_io.hpp"

int main()
{
    int a[4];
    a[0] = a[1] = a[2] = a[3] = 7;

    for (int i = 0; i < 4; i++)
        std::printf("a[%d] = %d\n", i, a[i]);
    return exit_status();
}
