// chain_assign: each element set in a loop to one more than its index, the indices
// running from 0 to one below the array's size.
#include <cstdio>

#include "console_io.hpp"

int main()
{
    int a[4];
    for (int i = 0; i < 4; i++)
        a[i] = i + 1;

    for (int i = 0; i < 4; i++)
        std::printf("a[%d] = %d\n", i, a[i]);
    return exit_status();
}
