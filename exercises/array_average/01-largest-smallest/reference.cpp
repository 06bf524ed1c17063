// array_average: a function takes an array and its element count and returns a
// floating-point result. The sum is a double, so five ints never overflow it.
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

// Sets *largest and *smallest to the extremes of a[0..n-1]; n must be at least 1, and
// the first element is where both start.
static void extremes(const int a[], int n, int* largest, int* smallest)
{
    *largest = a[0];
    *smallest = a[0];
    for (int i = 1; i < n; i++) {
        if (a[i] > *largest)
            *largest = a[i];
        if (a[i] < *smallest)
            *smallest = a[i];
    }
}

int main()
{
    int v[5];

    for (int i = 0; i < 5; i++)
        if (!ask_int(&v[i], "v[%d] : ", i))
            return exit_status(false);

    std::printf("전체 요소의 평균은 %.1f입니다.\n", ave_ary(v, 5));
    int largest;
    int smallest;
    extremes(v, 5, &largest, &smallest);
    std::printf("최댓값은 %d, 최솟값은 %d입니다.\n", largest, smallest);
    return exit_status();
}
