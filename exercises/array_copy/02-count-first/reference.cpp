// array_copy: an array is copied by a loop over its elements, destination first; only
// as many elements as asked for, never more than the arrays hold.
#include <cstdio>

#include "console_io.hpp"

// Sets a[i] to b[i] for i from 0 to n-1; b is never changed.
static void cpy_ary(int a[], const int b[], int n)
{
    for (int i = 0; i < n; i++)
        a[i] = b[i];
}

int main()
{
    int v1[5];
    int v2[5];
    int n;

    do {
        if (!ask_int(&n, "요소 수 : "))
            return exit_status(false);
    } while (n < 1 || n > 5);

    for (int i = 0; i < n; i++)
        if (!ask_int(&v1[i], "v1[%d] : ", i))
            return exit_status(false);

    cpy_ary(v2, v1, n);
    std::puts("배열 v1의 모든 요소를 v2에 복사했습니다.\n");

    for (int i = 0; i < n; i++)
        std::printf("v2[%d] : %d\n", i, v2[i]);
    return exit_status();
}
