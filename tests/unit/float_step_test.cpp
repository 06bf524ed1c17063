// The fast line formatter against printf, on the values where rounding can go wrong.
#define main float_step_main
#include "../../console/float_step.cpp"
#undef main

#include <cmath>
#include <cstring>

#include "check.hpp"

static Head no_head()
{
    Head head;
    head.key = ~std::uint32_t{0};
    return head;
}

// True if format_line gives for x what snprintf gives, with the head kept from earlier
// lines if one is passed.
static bool same_as_printf(float x, Head* head = nullptr)
{
    Head own = no_head();
    if (head == nullptr)
        head = &own;
    char expected[512];
    char actual[512];
    std::snprintf(expected, sizeof expected, "x = %f\n", static_cast<double>(x));
    *format_line(actual, x, head) = '\0';
    if (std::strcmp(expected, actual) == 0)
        return true;
    std::fprintf(stderr, "%.9g: expected %s      got %s", static_cast<double>(x), expected, actual);
    return false;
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
    return report();
}
