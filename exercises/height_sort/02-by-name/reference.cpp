// height_sort: a table of person records sorted by one field. The bubble sort compares
// names only and moves whole records, so records of equal names would keep their order.
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "console_io.hpp"

struct Student {
    char name[64];
    int height;
    float weight;
    std::int32_t amount;  // 32 bits on every platform, where long is not
};

// Exchanges the whole contents of *x and *y, the full name arrays included.
static void swap_Student(Student* x, Student* y)
{
    Student temp = *x;
    *x = *y;
    *y = temp;
}

// Sorts a[0..n-1] into the byte order of the names; each pass carries the first
// remaining name to the front, and only strictly greater neighbours are exchanged.
static void sort_by_name(Student a[], int n)
{
    for (int i = 0; i < n - 1; i++)
        for (int j = n - 1; j > i; j--)
            if (std::strcmp(a[j - 1].name, a[j].name) > 0)
                swap_Student(&a[j - 1], &a[j]);
}

// Writes a[0..n-1] as fixed-width rows.
static void put_table(const Student a[], int n)
{
    for (int i = 0; i < n; i++)
        std::printf("%-8s %6d%6.1f%7ld\n", a[i].name, a[i].height,
                    static_cast<double>(a[i].weight), static_cast<long>(a[i].amount));
}

static const Student people[5] = {
    {"James", 178, 61.2f, 80000},
    {"Robert", 175, 62.5f, 73000},
    {"Kevin", 173, 86.2f, 0},
    {"Mike", 165, 72.3f, 70000},
    {"Brian", 179, 77.5f, 70000},
};

int main()
{
    Student table[5];
    for (int i = 0; i < 5; i++)
        table[i] = people[i];

    put_table(table, 5);
    sort_by_name(table, 5);
    std::puts("\n이름순으로 정렬했습니다.");
    put_table(table, 5);
    return exit_status();
}
