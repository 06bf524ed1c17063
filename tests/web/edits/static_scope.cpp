// A function's static counter, which keeps its value between calls, and variables of
// blocks inside loops that are in scope only there, one of a block whose code lies in
// two pieces (a loop's body that it may break out of).
#include <cstdio>

// How many times it has been called.
static int tick()
{
    static int counter = 0;
    counter++;
    return counter;
}

// The sum of the values below `n` up to the first greater than 3.
static int small_sum(int n)
{
    int sum = 0;
    for (int i = 0; i < n; i++) {
        int value = i;
        if (value > 3)
            break;
        sum += value;
    }
    return sum;
}

int main()
{
    int total = 0;
    for (int i = 0; i < 6; i++) {
        if (i % 2 == 0) {
            int half = i / 2;
            if (half > 1)
                continue;
            total += half;
        } else {
            int odd = i * 3;
            total += odd;
        }
        total += tick();
    }
    total += small_sum(6);
    std::printf("%d after %d ticks\n", total, tick());
}
