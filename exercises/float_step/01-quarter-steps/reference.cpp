// float_step: x stepped by 0.25, which binary holds exactly, so every sum is exact, x
// meets 1.0 and the loop ends by itself.
//
// Its line writer (float_lines.hpp) writes the same bytes as printf("x = %f\n", x)
// would, gathered in blocks: they are written out by finish_lines, before the last line.
#include <cstdio>

#include "console_io.hpp"
#include "float_lines.hpp"

int main()
{
    // The line writer hands stdio whole blocks; stdio need not copy them.
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    Window out = first_window();
    float x = 0.0f;

    while (x != 1.0f) {
        if (!put_line(&out, x))
            return exit_status(false);
        x = static_cast<float>(static_cast<double>(x) + 0.25);
    }
    if (!finish_lines(out))
        return exit_status(false);
    std::puts("1.0에 닿았습니다.");
    return exit_status();
}
