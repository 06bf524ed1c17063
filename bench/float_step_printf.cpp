// The plain form of float_step, one printf per line: the reference that the benchmark
// measures float_step against, and whose bytes float_step must match.
#include <cstdio>

int main()
{
    float x = 0.0f;
    while (x != 1.0f) {
        std::printf("x = %f\n", static_cast<double>(x));
        x = static_cast<float>(static_cast<double>(x) + 0.01);
    }
    return 0;
}
