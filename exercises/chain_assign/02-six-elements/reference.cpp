// chain_assign: one chained assignment sets every element; it runs from right to
// left, each element taking the value of the one to its right. The loop takes its
// count from the array's size, so that the two never disagree.
#include <cstddef>
#include <cstdio>

#include "console_io.hpp"

int main()
{
    int a[6];
    a[0] = a[1] = a[2] = a[3] = a[4] = a[5] = 9;

    for (std::size_t i = 0; i < sizeof a / sizeof a[0]; i++)
        std::printf("a[%zu] = %d\n", i, a[i]);
    return exit_status();
}
