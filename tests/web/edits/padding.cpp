// A record with padding between its fields, set field by field, copied whole and passed
// by pointer: the view must show each field at its own offset, and the copy as set.
#include <cstdio>

struct Item {
    char tag;      // then 7 bytes of padding before the double
    double price;
    short count;   // then 2 bytes before the int
    int code;
    bool sold;     // and padding to the record's alignment after it
};

// The price of all of *item's count.
static double total(const Item* item)
{
    const double sum = item->price * item->count;
    return sum;
}

int main()
{
    Item item;
    item.tag = 'A';
    item.price = 2.5;
    item.count = 3;
    item.code = 42;
    item.sold = false;
    Item copy = item;
    copy.count = 4;
    Item pair[2] = {item, copy};
    const double sum = total(&copy) + total(&pair[0]);
    std::printf("%c %d %.2f\n", copy.tag, copy.code, sum);
    return 0;
}
