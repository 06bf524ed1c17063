// float_step: 0.01 has no exact binary form and every sum is rounded to single
// precision, so x steps past 1.0 without ever equalling it; the loop ends once x is
// no longer below 1.0, and says how many steps it took.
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
    int steps = 0;

    while (x < 1.0f) {
        if (!put_line(&out, x))
            return exit_status(false);
        x = static_cast<float>(static_cast<double>(x) + 0.01);
        steps++;
    }
    if (!finish_lines(out))
        return exit_status(false);
    std::printf("1.0 이상이 될 때까지 %d번 더했습니다.\n", steps);
    return exit_status();
}
