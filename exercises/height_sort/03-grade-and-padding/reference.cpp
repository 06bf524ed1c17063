// height_sort: a table of person records sorted by one field. The bubble sort compares
// heights only and moves whole records, so records of equal height keep their order.
// A record is larger than its fields: padding after the grade puts the height, an int,
// at an address divisible by 4.
#include <cstdint>
#include <cstdio>

#include "console_io.hpp"

struct Student {
    char name[64];
    char grade;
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

// Sorts a[0..n-1] into ascending height; each pass carries the smallest remaining
// height to the front, and only strictly greater neighbours are exchanged.
static void sort_by_height(Student a[], int n)
{
    for (int i = 0; i < n - 1; i++)
        for (int j = n - 1; j > i; j--)
            if (a[j - 1].height > a[j].height)
                swap_Student(&a[j - 1], &a[j]);
}

// Writes a[0..n-1] as fixed-width rows.
static void put_table(const Student a[], int n)
{
    for (int i = 0; i < n; i++)
        std::printf("%-8s %c %6d%6.1f%7ld\n", a[i].name, a[i].grade, a[i].height,
                    static_cast<double>(a[i].weight), static_cast<long>(a[i].amount));
}

static const Student people[5] = {
    {"James", 'B', 178, 61.2f, 80000},
    {"Robert", 'A', 175, 62.5f, 73000},
    {"Kevin", 'C', 173, 86.2f, 0},
    {"Mike", 'A', 165, 72.3f, 70000},
    {"Brian", 'B', 179, 77.5f, 70000},
};

int main()
{
    Student table[5];
    for (int i = 0; i < 5; i++)
        table[i] = people[i];

    put_table(table, 5);
    sort_by_height(table, 5);
    std::puts("\n키순으로 정렬했습니다.");
    put_table(table, 5);
    std::printf("\n기록 하나의 크기 : %zu바이트\n", sizeof(Student));
    return exit_status();
}
