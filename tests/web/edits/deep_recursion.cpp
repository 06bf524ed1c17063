// A recursion 5,000 calls deep: every frame of one function at once, each with its own
// parameter and locals, and a pointer in each to a local of main's.
#include <cstdio>

// n + (n - 1) + ... + 1; `seen` counts the calls made, in the caller's variable.
static int deepest(int n, int* seen)
{
    const int here = n;
    ++*seen;
    if (n == 0)
        return 0;
    const int below = deepest(n - 1, seen);
    return below + here;
}

int main()
{
    int calls = 0;
    const int total = deepest(5000, &calls);
    std::printf("%d in %d calls\n", total, calls);
    return 0;
}
