// array_copy: an array is copied by a loop over its elements, destination first, the
// source read from its last element to its first.
#include <cstdio>

#include "console_io.hpp"

// Sets a[i] to b[n-1-i] for i from 0 to n-1; b is never changed.
static void cpy_ary_reversed(int a[], const int b[], int n)
{
    for (int i = 0; i < n; i++)
        a[i] = b[n - 1 - i];
}

int main()
{
    int v1[5];
    int v2[5];

    for (int i = 0; i < 5; i++)
        if (!ask_int(&v1[i], "v1[%d] : ", i))
            return exit_status(false);

    cpy_ary_reversed(v2, v1, 5);
    std::puts("배열 v1의 모든 요소를 v2에 복사했습니다.\n");

    for (int i = 0; i < 5; i++)
        std::printf("v2[%d] : %d\n", i, v2[i]);
    return exit_status();
}
