// float_step: 0.01 has no exact binary form and every sum is rounded to single
// precision, so x steps past 1.0 without ever equalling it and the loop never ends.
// Once x reaches 262144 the step is below half the spacing of floats there, and the
// same line repeats. The program ends only when it is stopped, or when its output
// can no longer be written.
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "console_io.hpp"

// Writes "x = %f\n" for x, byte for byte as printf would, at p and returns the end.
// Tens of millions of lines are written, and printf would cost far more than the loop:
// a float below 2^24 is m * 2^-s with a 24-bit m, so x * 10^6 is m * 10^6 / 2^s, which
// 64-bit integers hold exactly and round half to even as printf does. Larger values,
// infinities and NaNs (never reached by the loop) go to snprintf.
static char* format_line(char* p, float x)
{
    std::uint32_t bits;
    std::memcpy(&bits, &x, sizeof bits);
    const int exponent = static_cast<int>((bits >> 23) & 0xFF);
    const std::uint64_t mantissa = exponent == 0 ? (bits & 0x7FFFFF) : (bits & 0x7FFFFF) | 0x800000;
    const int shift = (exponent == 0 ? 1 : exponent) - 150;  // x = mantissa * 2^shift
    if (shift > 0) {
        const int n = std::snprintf(p, 64, "x = %f\n", static_cast<double>(x));
        return p + (n > 0 ? n : 0);
    }

    // Below 2^-40 (a shift of 64 or more) x * 10^6 is under a quarter and rounds to 0.
    const unsigned s = static_cast<unsigned>(-shift);
    const std::uint64_t scaled = mantissa * 1000000u;
    std::uint64_t micros = 0;
    if (s < 64) {
        micros = scaled >> s;
        const std::uint64_t rest = scaled & ((std::uint64_t{1} << s) - 1);
        const std::uint64_t half = s > 0 ? std::uint64_t{1} << (s - 1) : 1;
        if (rest > half || (rest == half && (micros & 1) != 0))
            micros++;
    }

    std::memcpy(p, "x = ", 4);
    p += 4;
    if (bits >> 31)
        *p++ = '-';
    char digits[24];
    int count = 0;
    std::uint64_t whole = micros / 1000000u;
    do {
        digits[count++] = static_cast<char>('0' + whole % 10);
        whole /= 10;
    } while (whole != 0);
    while (count > 0)
        *p++ = digits[--count];
    *p++ = '.';
    std::uint32_t fraction = static_cast<std::uint32_t>(micros % 1000000u);
    for (int i = 5; i >= 0; i--) {
        p[i] = static_cast<char>('0' + fraction % 10);
        fraction /= 10;
    }
    p += 6;
    *p++ = '\n';
    return p;
}

// Lines are gathered here and written a block at a time.
struct Block {
    char bytes[1 << 16];
    std::size_t used;
};

// Writes the gathered lines; false if standard output has failed.
static bool write_block(Block* out)
{
    const std::size_t written = std::fwrite(out->bytes, 1, out->used, stdout);
    const bool ok = written == out->used && !std::ferror(stdout);
    out->used = 0;
    return ok;
}

// Adds the line for x to the block, writing the block first when it may not hold the
// line; false if standard output has failed.
static bool put_line(Block* out, float x)
{
    if (sizeof out->bytes - out->used < 64 && !write_block(out))
        return false;
    out->used = static_cast<std::size_t>(format_line(out->bytes + out->used, x) - out->bytes);
    return true;
}

int main()
{
    Block out;
    out.used = 0;
    float x = 0.0f;

    while (x != 1.0f) {
        if (!put_line(&out, x))
            return exit_status(false);
        x = static_cast<float>(static_cast<double>(x) + 0.01);
    }
    return exit_status(write_block(&out));
}
