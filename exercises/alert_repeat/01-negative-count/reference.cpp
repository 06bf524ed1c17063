// alert_repeat: a function without arguments or result, called in a counted loop; a
// count below zero is said to be one, and no alert is written.
#include <cstdio>

#include "console_io.hpp"

// Writes one alert character; the console decides whether it sounds or flashes.
static void put_alert()
{
    std::putchar('\a');
}

int main()
{
    // On a console the C runtime may write each byte as it comes, one system call per
    // alert; fully buffered, the alerts go out in blocks. The prompt still shows before
    // the program waits, since integer input flushes it first.
    std::setvbuf(stdout, nullptr, _IOFBF, 1 << 12);
    int alert_count;

    if (!ask_int(&alert_count, "경보를 출력하는 횟수 : "))
        return exit_status(false);

    if (alert_count < 0) {
        std::puts("음수는 셀 수 없습니다.");
        return exit_status();
    }
    // Once output has failed, nothing more is written.
    for (int i = 0; i < alert_count && !std::ferror(stdout); i++)
        put_alert();
    return exit_status();
}
