// libFuzzer target for the shared word and integer input, read from the fuzz data
// through fmemopen. Besides the sanitizers' checks, each result is checked against
// the text it was read from.
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "console_io.hpp"

// Stops the run with a message if `ok` is false.
static void expect(bool ok, const char* what)
{
    if (!ok) {
        std::fprintf(stderr, "input routine fault: %s\n", what);
        std::abort();
    }
}

// Checks a word read from text[start..end) of a text of `size` bytes: the word is the
// run of bytes after the leading white space, whole if it fits in capacity-1 bytes,
// else cut to at most that and by at most the 3 bytes of a split character, and
// reading stopped at white space, left unread, or at the end.
static void check_word(const std::uint8_t* text, long size, long start, long end,
                       const char* word, std::size_t capacity)
{
    long i = start;
    while (i < end && is_blank_byte(text[i]))
        i++;
    const long token = end - i;
    expect(token > 0, "a word from no text");
    for (long j = i; j < end; j++)
        expect(!is_blank_byte(text[j]), "white space read into a word");
    expect(end == size || is_blank_byte(text[end]), "word ended before white space");
    // The input may hold NUL bytes, so the word's length is found by trying each
    // length that it may have.
    const std::size_t length = static_cast<std::size_t>(token);
    const std::size_t longest = length < capacity ? length : capacity - 1;
    const std::size_t shortest = length < capacity ? length : (longest > 3 ? longest - 3 : 0);
    bool found = false;
    for (std::size_t kept = shortest; kept <= longest && !found; kept++)
        found = std::memcmp(word, text + i, kept) == 0 && word[kept] == '\0';
    expect(found, "word differs from the input");
}

// Checks an integer read from data[start..end): white space, a sign, digits spelling value.
static void check_int(const std::uint8_t* data, long start, long end, int value)
{
    long i = start;
    while (i < end && is_blank_byte(data[i]))
        i++;
    char text[64] = {0};
    const long length = end - i;
    expect(length > 0, "a number from no text");
    std::memcpy(text, data + i, static_cast<std::size_t>(length < 63 ? length : 63));
    if (length < 63)
        expect(std::strtoll(text, nullptr, 10) == value, "number differs from its digits");
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 2)
        return 0;
    // The first byte picks a word buffer's capacity (1 to 32, or the programs' 128).
    const std::size_t capacity = data[0] & 0x20 ? 128 : (data[0] & 0x1F) + 1u;
    FILE* in = fmemopen(const_cast<std::uint8_t*>(data + 1), size - 1, "rb");
    if (in == nullptr)
        return 0;
    const std::uint8_t* text = data + 1;
    for (int round = 0; round < 64; round++) {
        const long start = std::ftell(in);
        if (round % 2 == 0) {
            char word[128];
            std::memset(word, 'U', sizeof word);
            if (!read_word_from(in, word, capacity))
                break;
            check_word(text, static_cast<long>(size - 1), start, std::ftell(in), word, capacity);
        } else {
            int value = 0;
            const Answer answer = read_int_from(in, &value);
            if (answer == Answer::end)
                break;
            const long end = std::ftell(in);
            const long size_left = static_cast<long>(size - 1);
            if (answer == Answer::number) {
                check_int(text, start, end, value);
                expect(end == size_left || !std::isdigit(text[end]), "digits left unread");
            } else {
                expect(end == size_left || is_blank_byte(text[end]), "bad answer not dropped");
            }
        }
    }
    std::fclose(in);
    return 0;
}
