// A struct of bitfields, signed and unsigned, sharing one word with bits to spare; an
// enum with a value that no enumerator names; small numbers in chars.
#include <cstdio>

struct Settings {
    unsigned mode : 2;
    unsigned count : 5;
    int delta : 4;
    unsigned wide : 12;
};

enum Colour { RED = 1, GREEN = 5, BLUE = 9 };

// The colour after `c`, or a number that names none.
static Colour next(Colour c)
{
    Colour after = c == RED ? GREEN : c == GREEN ? BLUE : static_cast<Colour>(c + 1);
    return after;
}

int main()
{
    Settings s{1, 5, -3, 1000};
    s.count = 17;
    s.delta = 6;
    Colour c = RED;
    c = next(c);
    c = next(c);
    c = next(c);
    unsigned char small = 250;
    signed char below = -7;
    char letter = 'k';
    small = static_cast<unsigned char>(small + 3);
    std::printf("%u %u %d %u %d %d %d %c\n", s.mode, s.count, s.delta, s.wide, c, small, below, letter);
}
