// alert_repeat: a function without arguments or result, called in a counted loop.
#include <cstdio>

#include "console_io.hpp"

// Writes one alert character; the console decides whether it sounds or flashes.
static void put_alert()
{
    std::putchar('\a');
}

int main()
{
    int alert_count;

    if (!ask_int(&alert_count, "경보를 출력하는 횟수 : "))
        return exit_status(false);

    for (int i = 0; i < alert_count; i++)
        put_alert();
    return exit_status();
}
