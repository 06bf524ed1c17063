// The floor of float_step where no pipe program like `yes` shows it, as under Wine: the
// least that a program writing its lines must do. It makes the loop's additions, one
// for each line, and writes as many bytes as those lines would take, in the 16 KiB
// blocks that float_step writes, but from lines formatted once, "x = 262144.000000",
// with the platform's line ends on a stream that writes them as they are.
#include <cstddef>
#include <cstdio>
#if defined(_WIN32)
#include <fcntl.h>
#include <io.h>
#endif

int main()
{
#if defined(_WIN32)
    static const char line[] = "x = 262144.000000\r\n";
    _setmode(_fileno(stdout), _O_BINARY);  // the CR LF above, not converted again
#else
    static const char line[] = "x = 262144.000000\n";
#endif
    constexpr std::size_t line_size = sizeof line - 1;
    constexpr std::size_t block_size = 1 << 14;
    // Lines from the start of one up to a block and a line on: the block that starts k
    // bytes into a line is text[k .. k + block_size).
    static char text[block_size + line_size];
    for (std::size_t i = 0; i < sizeof text; i++)
        text[i] = line[i % line_size];
    std::setvbuf(stdout, nullptr, _IONBF, 0);

    std::size_t gathered = 0;  // bytes of lines not yet written
    std::size_t start = 0;     // where in a line the next block starts
    float x = 0.0f;
    while (x != 1.0f) {
        gathered += line_size;
        if (gathered >= block_size) {
            if (std::fwrite(text + start, 1, block_size, stdout) != block_size)
                return 1;
            gathered -= block_size;
            start = (start + block_size) % line_size;
        }
        x = static_cast<float>(static_cast<double>(x) + 0.01);
    }
    return 0;
}
