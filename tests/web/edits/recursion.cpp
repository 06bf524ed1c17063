// A recursive function: several frames of one function run at once, each with its own
// parameter and local, and a pointer in the deepest frame to a local of the outermost.
#include <cstdio>

// n! for n >= 1; `seen` counts the calls made, in the caller's variable.
static int factorial(int n, int* seen)
{
    int below = 1;
    ++*seen;
    if (n > 1)
        below = factorial(n - 1, seen);
    const int result = n * below;
    return result;
}

int main()
{
    int calls = 0;
    const int value = factorial(4, &calls);
    std::printf("4! = %d in %d calls\n", value, calls);
    return 0;
}
