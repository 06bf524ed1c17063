// float_step: each x is computed afresh from an integer count, i / 100, so that no
// rounding error is carried from one step to the next, and the loop ends with the count.
//
// Its line writer (float_lines.hpp) writes the same bytes as printf("x = %f\n", x)
// would, gathered in blocks.
#include <cstdio>

#include "console_io.hpp"
#include "float_lines.hpp"

int main()
{
    // The line writer hands stdio whole blocks; stdio need not copy them.
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    Window out = first_window();

    for (int i = 0; i <= 100; i++) {
        const float x = static_cast<float>(i) / 100.0f;
        if (!put_line(&out, x))
            return exit_status(false);
    }
    return exit_status(finish_lines(out));
}
