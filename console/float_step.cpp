// float_step: 0.01 has no exact binary form and every sum is rounded to single
// precision, so x steps past 1.0 without ever equalling it and the loop never ends.
// Once x reaches 262144 the step is below half the spacing of floats there, and the
// same line repeats. The program ends only when it is stopped, or when its output
// can no longer be written.
//
// It writes tens of millions of lines, so it does not call printf for each: its line
// writer (float_lines.hpp) writes the same bytes as printf("x = %f\n", x) would. On
// Windows that is CR LF for each "\n", which the writer puts in itself on a
// binary-mode stdout: msvcrt's text mode converts byte by byte, and slowly.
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
        x = static_cast<float>(static_cast<double>(x) + 0.01);
    }
    return exit_status(finish_lines(out));
}
