// Run in the page: says whether standard output is a terminal, then waits for a byte
// of input. On a terminal the line is line-buffered, so it is out before the wait.
#include <cstdio>
#include <unistd.h>

int main()
{
    std::printf("isatty %d\n", isatty(1));
    return std::getchar() == EOF ? 1 : 0;
}
