// float_step's line writer against printf: the formatter for single lines on the values
// where rounding can go wrong, and the windows and tables on runs of the loop's own
// values in every binade it meets, on runs that go down, repeat or change sign, and
// on floats of every kind.
#define main float_step_main
#include "../../console/float_step.cpp"
#undef main

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "check.hpp"

// What printf's "\n" writes on a text stream: CR LF on Windows, where the line writer
// writes it itself on a binary stream.
#if defined(_WIN32)
static const char newline[] = "\r\n";
#else
static const char newline[] = "\n";
#endif

static Head no_head()
{
    Head head;
    head.key = ~std::uint32_t{0};
    return head;
}

// True if format_line gives for x what snprintf gives, with the platform's line end, and
// with the head kept from earlier lines if one is passed.
static bool same_as_printf(float x, Head* head = nullptr)
{
    Head own = no_head();
    if (head == nullptr)
        head = &own;
    char expected[512];
    char actual[512];
    std::snprintf(expected, sizeof expected, "x = %f%s", static_cast<double>(x), newline);
    *format_line(actual, x, head) = '\0';
    if (std::strcmp(expected, actual) == 0)
        return true;
    std::fprintf(stderr, "%.9g: expected %s      got %s", static_cast<double>(x), expected, actual);
    return false;
}

// What printf writes for the floats xs, one line each, on a text stream.
static std::string printf_lines(const std::vector<float>& xs)
{
    std::string text;
    char line[512];
    for (float x : xs) {
        std::snprintf(line, sizeof line, "x = %f%s", static_cast<double>(x), newline);
        text += line;
    }
    return text;
}

// The bytes of the capture file as they are: read as text, a lone LF on Windows would
// pass for the CR LF that printf writes.
static std::string captured_bytes()
{
    std::string bytes;
    if (FILE* in = std::fopen(CAPTURE_FILE, "rb")) {
        for (int c; (c = std::getc(in)) != EOF;)
            bytes += static_cast<char>(c);
        std::fclose(in);
    }
    return bytes;
}

// True if the line writer gives for xs what printf gives; says where they part if not.
static bool writes_as_printf(const std::vector<float>& xs, const char* what)
{
    captured([&] {
        Window w = first_window();
        for (float x : xs)
            if (!put_line(&w, x))
                return;
        finish_lines(w);
    });
    const std::string actual = captured_bytes();
    const std::string expected = printf_lines(xs);
    if (actual == expected)
        return true;
    std::size_t at = 0;
    while (at < actual.size() && at < expected.size() && actual[at] == expected[at])
        at++;
    const std::size_t from = at > 40 ? at - 40 : 0;
    std::fprintf(stderr, "%s: differs at byte %zu\n  expected ...%s\n  got      ...%s\n", what, at,
                 expected.substr(from, 80).c_str(), actual.substr(from, 80).c_str());
    return false;
}

// Runs of the loop's values: the first lines, and 30000 lines around each place where x
// enters a binade or gains a digit, which is where tables and heads change.
static void check_loop_runs()
{
    std::vector<std::vector<float>> runs(1);
    float x = 0.0f;
    std::uint32_t last_exponent = 0;
    float next_digit = 10.0f;
    std::vector<float> recent;
    for (int line = 1; line <= 22918700; line++) {
        std::uint32_t bits;
        std::memcpy(&bits, &x, sizeof bits);
        const bool starts = bits >> 23 != last_exponent || x >= next_digit;
        if (starts) {
            last_exponent = bits >> 23;
            while (x >= next_digit)
                next_digit *= 10.0f;
            if (runs.back().size() > 0)
                runs.emplace_back();
            runs.back() = recent;  // the 15000 lines before
        }
        if (line <= 60000 || runs.back().size() < 30000 || line > 22898700)
            runs.back().push_back(x);
        recent.push_back(x);
        if (recent.size() > 15000)
            recent.erase(recent.begin(), recent.begin() + 5000);
        x = static_cast<float>(static_cast<double>(x) + 0.01);
    }
    CHECK(x == 262144.0f);
    for (const auto& run : runs)
        CHECK(writes_as_printf(run, "a run of the loop's values"));
}

int main()
{
    const float values[] = {
        0.0f, -0.0f, 0.01f, 0.83f, 0.999999344f, 1.0f, 17.8203125f, 17.8203135f,
        0.0000005f, 0.0000015f, 0.0000025f, 0.00000049f, 1e-7f, 1e-30f, 1e-45f,
        0.5f, 1.5f, 2.0f, 1023.99994f, 1024.0f, 131071.992f, 262143.984375f, 262144.0f,
        8388607.5f, 8388608.0f, 16777215.0f, 16777216.0f, 3.4e38f, -17.8203125f,
        -0.0000005f, -262144.0f, INFINITY, -INFINITY, NAN,
    };
    for (float x : values)
        CHECK(same_as_printf(x));

    // Every float from 17 to 18, where many values lie halfway between two six-decimal
    // numbers, and the values of the program's loop, each with the head kept from the
    // line before; then each power of two with its neighbours.
    Head kept = no_head();
    for (float x = 17.0f; x <= 18.0f; x = std::nextafter(x, 64.0f))
        if (!same_as_printf(x, &kept)) {
            CHECK(false);
            break;
        }
    // The loop's values up to its fixed point: the first 200000 and the last 20000
    // lines each, and every 97th line between them.
    float step = 0.0f;
    for (int line = 1; line <= 22918670; line++) {
        if ((line <= 200000 || line > 22898670 || line % 97 == 0) && !same_as_printf(step, &kept)) {
            CHECK(false);
            break;
        }
        step = static_cast<float>(static_cast<double>(step) + 0.01);
    }
    CHECK(step == 262144.0f);
    CHECK(same_as_printf(-17.5f, &kept) && same_as_printf(17.5f, &kept));  // the sign is part of the head
    for (int e = -40; e <= 30; e++) {
        const float p = std::ldexp(1.0f, e);
        CHECK(same_as_printf(p));
        CHECK(same_as_printf(std::nextafter(p, 0.0f)));
        CHECK(same_as_printf(std::nextafter(p, INFINITY)));
    }

    check_loop_runs();
    // Runs that the loop never makes: down, across zero, the same float again and again
    // (more lines than the buffer holds), and floats of every kind from their bits.
    std::vector<float> down;
    for (float y = 5000.0f; y > -300.0f; y -= 0.37f)
        down.push_back(y);
    CHECK(writes_as_printf(down, "a run that goes down"));
    CHECK(writes_as_printf(std::vector<float>(200000, 12345.678f), "one float again and again"));
    CHECK(writes_as_printf({300.5f, -300.5f, 300.5f, 1e30f, 300.5f, 99999.99f, 100000.0f, 99999.99f},
                           "floats that jump about"));
    std::vector<float> any;
    std::uint32_t state = 12345;
    for (int i = 0; i < 200000; i++) {
        state = state * 1664525u + 1013904223u;  // a fixed sequence of bit patterns
        std::uint32_t bits = state;
        if (i % 2)
            bits = (bits & 0x807FFFFFu) | ((134u + (bits >> 24) % 16) << 23);  // 2^7 to 2^23
        float y;
        std::memcpy(&y, &bits, sizeof y);
        any.push_back(y);
    }
    CHECK(writes_as_printf(any, "floats of every kind"));
    return report();
}
