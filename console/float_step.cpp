// float_step: 0.01 has no exact binary form and every sum is rounded to single
// precision, so x steps past 1.0 without ever equalling it and the loop never ends.
// Once x reaches 262144 the step is below half the spacing of floats there, and the
// same line repeats. The program ends only when it is stopped, or when its output
// can no longer be written.
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "console_io.hpp"

// "00" to "99": two decimal digits at a time.
static const char digit_pairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

// The text of a line before its decimals ("x = 17."), kept while the whole part stays.
struct Head {
    std::uint32_t key;  // sign bit and whole part that `text` shows; ~0 for none yet
    std::size_t length;
    char text[32];
};

// Sets *head to the text "x = 17." for `key`: a sign bit and a whole part.
static void set_head(Head* head, std::uint32_t key)
{
    const int n = std::snprintf(head->text, sizeof head->text, "x = %s%lu.", key >> 31 ? "-" : "",
                                static_cast<unsigned long>(key & 0x7FFFFFFFu));
    head->length = static_cast<std::size_t>(n);
    head->key = key;
}

// Writes "x = %f\n" for x at p, byte for byte as printf would, and returns the end;
// p must have 64 bytes of room. Tens of millions of lines are written, and printf
// would cost far more than the loop: a float below 2^24 is m * 2^-s with a 24-bit m,
// so its whole part is m >> s and its decimals are (m mod 2^s) * 10^6 / 2^s, which
// 64-bit integers hold exactly and round half to even as printf does. The whole part
// changes only every 64 to 100 lines, so its text is kept in *head. Larger values,
// infinities and NaNs (never reached by the loop) go to snprintf.
static char* format_line(char* p, float x, Head* head)
{
    std::uint32_t bits;
    std::memcpy(&bits, &x, sizeof bits);
    const std::uint32_t exponent = (bits >> 23) & 0xFF;
    const std::uint64_t m = exponent == 0 ? (bits & 0x7FFFFF) : (bits & 0x7FFFFF) | 0x800000;
    if (exponent > 150) {
        const int n = std::snprintf(p, 64, "x = %f\n", static_cast<double>(x));
        return p + (n > 0 ? n : 0);
    }
    const std::uint32_t s = exponent == 0 ? 149 : 150 - exponent;  // x = m * 2^-s

    // Below 2^-40 (s of 64 or more) x * 10^6 is under a quarter and rounds to 0. The
    // rounding is arithmetic, not a branch: its outcome is a coin toss from line to line.
    std::uint32_t whole = 0;
    std::uint32_t micros = 0;
    if (s < 64) {
        const std::uint64_t below_one = (std::uint64_t{1} << s) - 1;
        const std::uint64_t scaled = (m & below_one) * 1000000u;  // below 2^44
        const std::uint64_t rest = scaled & below_one;
        const std::uint64_t half = (below_one >> 1) + 1;
        const std::uint64_t down = scaled >> s;
        whole = static_cast<std::uint32_t>(m >> s);
        micros = static_cast<std::uint32_t>(
            down + (static_cast<std::uint64_t>(rest > half) |
                    (static_cast<std::uint64_t>(rest == half) & down)));
        if (micros == 1000000u) {
            whole++;
            micros = 0;
        }
    }

    const std::uint32_t key = (bits & 0x80000000u) | whole;
    if (key != head->key)
        set_head(head, key);
    std::memcpy(p, head->text, 16);
    p += head->length;

    const std::uint32_t first = micros / 10000;
    const std::uint32_t rest = micros - first * 10000;
    std::memcpy(p, digit_pairs + 2 * first, 2);
    std::memcpy(p + 2, digit_pairs + 2 * (rest / 100), 2);
    std::memcpy(p + 4, digit_pairs + 2 * (rest % 100), 2);
    p[6] = '\n';
    return p + 7;
}

// The lines gathered for one write, and the head of the last of them.
struct Output {
    char block[1 << 16];
    std::size_t used;
    Head head;
};

// Writes the gathered lines; false if standard output has failed.
static bool write_block(Output* out)
{
    const bool written = std::fwrite(out->block, 1, out->used, stdout) == out->used;
    out->used = 0;
    return written && !std::ferror(stdout);
}

// Adds the line for x, writing the block first when it may not have room for it;
// false if standard output has failed.
static bool put_line(Output* out, float x)
{
    if (sizeof out->block - out->used < 64 && !write_block(out))
        return false;
    char* end = format_line(out->block + out->used, x, &out->head);
    out->used = static_cast<std::size_t>(end - out->block);
    return true;
}

int main()
{
    Output out;
    out.used = 0;
    out.head.key = ~std::uint32_t{0};
    float x = 0.0f;

    while (x != 1.0f) {
        if (!put_line(&out, x))
            return exit_status(false);
        x = static_cast<float>(static_cast<double>(x) + 0.01);
    }
    return exit_status(write_block(&out));
}
