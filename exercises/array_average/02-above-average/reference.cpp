// array_average: a function takes an array and its element count and returns a
// floating-point result. The sum is a double, so five ints never overflow it, and
// each element is compared with the mean as a double too.
#include <cstdio>

#include "console_io.hpp"

// Returns the mean of a[0..n-1]; n must be at least 1.
static double ave_ary(const int a[], int n)
{
    double sum = 0.0;
    for (int i = 0; i < n; i++)
        sum += static_cast<double>(a[i]);
    return sum / static_cast<double>(n);
}

// Returns how many of a[0..n-1] are greater than `mean`.
static int count_above(const int a[], int n, double mean)
{
    int count = 0;
    for (int i = 0; i < n; i++)
        if (static_cast<double>(a[i]) > mean)
            count++;
    return count;
}

int main()
{
    int v[5];

    for (int i = 0; i < 5; i++)
        if (!ask_int(&v[i], "v[%d] : ", i))
            return exit_status(false);

    const double mean = ave_ary(v, 5);
    std::printf("전체 요소의 평균은 %.1f입니다.\n", mean);
    std::printf("평균보다 큰 요소는 %d개입니다.\n", count_above(v, 5, mean));
    return exit_status();
}
