// The sort's stability and exchanges, which the program's own table cannot show.
#define main height_sort_main
#include "../../records/height_sort.cpp"
#undef main

#include <cstring>

#include "check.hpp"

static Student person(const char* name, int height)
{
    // The empty braces zero the whole record, so the name's bytes behind its NUL and the fields
    // not set here start as 0; the swap checks in main count on that.
    Student s{};
    std::strcpy(s.name, name);
    s.height = height;
    return s;
}

int main()
{
    {
        Student a[6] = {person("A", 170), person("B", 160), person("C", 170),
                        person("D", 160), person("E", 150), person("F", 170)};
        sort_by_height(a, 6);
        // By height: E at 150, then B and D at 160, then A, C and F at 170.
        const char* order = "EBDACF";  // equal heights keep their order
        for (int i = 0; i < 6; i++)
            CHECK(a[i].name[0] == order[i]);
    }
    {
        Student a[3] = {person("A", 1), person("B", 2), person("C", 3)};
        sort_by_height(a, 3);
        CHECK(a[0].name[0] == 'A' && a[1].name[0] == 'B' && a[2].name[0] == 'C');
        // Lengths 0 and 1 leave nothing to exchange, so the array must stay as it was.
        sort_by_height(a, 0);
        sort_by_height(a + 2, 1);
        CHECK(a[0].name[0] == 'A' && a[2].name[0] == 'C');
    }
    {
        // The whole 64-byte name moves, bytes behind the NUL included.
        Student x = person("Al", 1);
        Student y = person("Bo", 2);
        // strcmp stops at the NUL at index 2, so these two marks have to be checked by index after
        // the swap.
        x.name[63] = 'x';
        y.name[40] = 'y';
        x.weight = 1.5f;
        y.amount = -7;
        swap_Student(&x, &y);
        CHECK(std::strcmp(x.name, "Bo") == 0 && x.name[40] == 'y' && x.name[63] == '\0');
        CHECK(std::strcmp(y.name, "Al") == 0 && y.name[63] == 'x' && y.name[40] == '\0');
        CHECK(x.height == 2 && x.amount == -7 && y.height == 1 && y.weight == 1.5f);
    }
    return report();
}
