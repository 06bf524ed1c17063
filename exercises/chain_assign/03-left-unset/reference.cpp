// chain_assign: one chained assignment sets three elements; it runs from right to
// left, each element taking the value of the one to its right. The last element is
// set only after them, from their total: until then it holds no value.
#include <cstdio>

#include "console_io.hpp"

int main()
{
    int a[4];
    a[0] = a[1] = a[2] = 7;
    a[3] = a[0] + a[1] + a[2];

    for (int i = 0; i < 4; i++)
        std::printf("a[%d] = %d\n", i, a[i]);
    return exit_status();
}
