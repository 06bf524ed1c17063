// Blocks of the heap made and freed, every one of them before the end, and an array
// sorted by qsort, which calls the program's comparator from the C library.
#include <cstdio>
#include <cstdlib>

// Orders ints from least to greatest, for qsort.
static int ascending(const void* a, const void* b)
{
    const int left = *static_cast<const int*>(a);
    const int right = *static_cast<const int*>(b);
    return (left > right) - (left < right);
}

int main()
{
    // Numbers all alike: the two builds' C libraries compare them in orders of their
    // own, and from depths of their own, but every comparison sees the same values.
    int* numbers = static_cast<int*>(std::malloc(6 * sizeof(int)));
    if (!numbers)
        return 1;
    for (int i = 0; i < 6; i++)
        numbers[i] = 4;
    int* count = static_cast<int*>(std::malloc(sizeof(int)));
    if (!count) {
        std::free(numbers);
        return 1;
    }
    *count = 6;
    std::qsort(numbers, static_cast<size_t>(*count), sizeof(int), ascending);
    std::printf("%d %d of %d\n", numbers[0], numbers[1], *count);
    std::free(count);
    std::free(numbers);
    return 0;
}
