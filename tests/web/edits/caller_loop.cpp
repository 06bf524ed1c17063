// A caller's loop variables while the function it calls runs: the view must keep them
// in the caller's frame, where gdb shows them too.
#include <cstdio>

// x squared, through a local of its own.
static int square(int x)
{
    const int y = x * x;
    return y;
}

int main()
{
    int total = 0;
    for (int i = 1; i <= 3; i++) {
        for (int j = 0; j < 2; j++) {
            const int s = square(i + j);
            total += s;
        }
    }
    std::printf("%d\n", total);
    return 0;
}
