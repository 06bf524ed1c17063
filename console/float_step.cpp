// float_step: 0.01 has no exact binary form and every sum is rounded to single
// precision, so x steps past 1.0 without ever equalling it and the loop never ends.
// Once x reaches 262144 the step is below half the spacing of floats there, and the
// same line repeats. The program ends only when it is stopped, or when its output
// can no longer be written.
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "console_io.hpp"

// "000" to "999", each in four bytes, so that three decimals are one 4-byte copy.
struct Triples {
    char digits[1000][4];
};

// The table, filled when compiling.
static constexpr Triples make_triples()
{
    Triples table{};
    for (int i = 0; i < 1000; i++) {
        table.digits[i][0] = static_cast<char>('0' + i / 100);
        table.digits[i][1] = static_cast<char>('0' + i / 10 % 10);
        table.digits[i][2] = static_cast<char>('0' + i % 10);
    }
    return table;
}

static constexpr Triples triples = make_triples();

// The text of a line before its decimals ("x = 17."), kept while the whole part stays.
struct Head {
    std::uint32_t key;  // sign bit and whole part that `text` shows; ~0 for none yet
    std::size_t length;
    char text[32];
};

// Sets *head to the text "x = 17." for `key`: a sign bit and a whole part. It runs
// every 64 to 100 lines, often enough that snprintf would show in the program's time.
static void set_head(Head* head, std::uint32_t key)
{
    char digits[10];
    char* first = digits + sizeof digits;
    std::uint32_t left = key & 0x7FFFFFFFu;
    do {
        *--first = static_cast<char>('0' + left % 10);
        left /= 10;
    } while (left != 0);
    char* p = head->text;
    std::memcpy(p, "x = -", 5);
    p += key >> 31 ? 5 : 4;
    while (first < digits + sizeof digits)
        *p++ = *first++;
    *p++ = '.';
    head->length = static_cast<std::size_t>(p - head->text);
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

    const std::uint32_t high = micros / 1000;
    std::memcpy(p, triples.digits[high], 4);
    std::memcpy(p + 3, triples.digits[micros - high * 1000], 4);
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
