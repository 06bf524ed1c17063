// Pointers into local arrays: to an element, walked along an int array, into a char
// array, and to a string literal.
#include <cstdio>

// The sum of the n ints from `first` on.
static int sum(const int* first, int n)
{
    int total = 0;
    for (const int* p = first; p < first + n; p++)
        total += *p;
    return total;
}

int main()
{
    int values[5] = {3, 1, 4, 1, 5};
    int* third = &values[2];
    *third = 9;
    char text[8] = "pointer";
    char* letter = text + 3;
    *letter = 'N';
    const char* label = "sum";
    const int total = sum(values + 1, 3);
    std::printf("%s %s %d\n", text, label, total);
    return 0;
}
