// Steps at a function's closing brace, where the line table gives one: a function of no
// value whose last statement changes its local, one that returns from two places, and a
// main without a return statement.
#include <cstdio>

static int total = 0;

static void add(int n)
{
    int twice = n * 2;
    twice += 1;
    total += twice;
}

static int sign(int n)
{
    int result = 1;
    if (n < 0)
        return -result;
    result = n == 0 ? 0 : result;
    return result;
}

int main()
{
    add(3);
    int s = sign(-4) + sign(0);
    std::printf("%d %d\n", total, s);
}
