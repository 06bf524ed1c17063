// The lines of float_step, "x = %f\n" for each x, byte for byte as printf writes them
// but at a few instructions a line, since the program writes tens of millions.
//
// The lines go out in blocks of 16 KiB, each with one fwrite on an unbuffered stream,
// so one write(2): a quarter of a pipe, small enough that the reader is kept busy
// while the next block is formatted, large enough that the writes cost little.
//
// On Windows the lines end in CR LF, as printf's "\n" does there, but the writer puts
// the CR LF in itself and switches standard output to binary mode: msvcrt's text mode
// converts a block byte by byte, which took most of the program's time.
//
// A float from 2^8 to 2^24 is m * 2^-s with a 24-bit m and s <= 15: its whole part W
// is m >> s, and its six decimals depend only on k = m mod 2^s. So a line is cut in
// two: a head such as "x = 2621", the start of W, short enough for 8 bytes, and an
// entry such as "44.000000\n", the last t digits of W (t is 0 to 2), the point and
// the decimals. A table holds the entries for every k and every t last digits of one
// binade, filled when x enters it. After each line the writer opens a window: the
// floats above it that share its head. A line in the window costs two copies; a line
// outside it takes the slow path, which also writes the blocks that are full.
#ifndef FLOAT_LINES_HPP
#define FLOAT_LINES_HPP

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#if defined(_WIN32)
#include <fcntl.h>
#include <io.h>
#endif

// The bytes that end a line: what "\n" becomes on the platform's text streams.
#if defined(_WIN32)
constexpr char line_end[] = "\r\n";
#else
constexpr char line_end[] = "\n";
#endif
constexpr std::size_t line_end_size = sizeof line_end - 1;

// "000" to "999", each in four bytes, so that three decimals are one 4-byte copy.
struct Triples {
    char digits[1000][4];
};

// The table, filled when compiling.
static constexpr Triples make_triples()
{
    Triples table{};
    for (int i = 0; i < 1000; i++) {
        table.digits[i][0] = static_cast<char>('0' + i / 100);
        table.digits[i][1] = static_cast<char>('0' + i / 10 % 10);
        table.digits[i][2] = static_cast<char>('0' + i % 10);
    }
    return table;
}

static constexpr Triples triples = make_triples();

// The text of a line before its decimals ("x = 17."), kept while the whole part stays.
struct Head {
    std::uint32_t key;  // sign bit and whole part that `text` shows; ~0 for none yet
    std::size_t length;
    char text[32];
};

// Sets *head to the text "x = 17." for `key`: a sign bit and a whole part. The next
// whole part up, the usual case, only counts up the last digit.
static void set_head(Head* head, std::uint32_t key)
{
    if (head->key != ~std::uint32_t{0} && key == head->key + 1 && head->text[head->length - 2] != '9') {
        head->text[head->length - 2]++;
        head->key = key;
        return;
    }
    char digits[10];
    char* first = digits + sizeof digits;
    std::uint32_t left = key & 0x7FFFFFFFu;
    do {
        *--first = static_cast<char>('0' + left % 10);
        left /= 10;
    } while (left != 0);
    char* p = head->text;
    std::memcpy(p, "x = -", 5);
    p += key >> 31 ? 5 : 4;
    while (first < digits + sizeof digits)
        *p++ = *first++;
    *p++ = '.';
    head->length = static_cast<std::size_t>(p - head->text);
    head->key = key;
}

// Writes "x = %f\n" for x at p, byte for byte as printf would on a text stream (so
// with line_end), and returns the end;
// p must have 64 bytes of room. It writes the lines that the windows below leave
// out, exactly: a float below 2^24 is m * 2^-s with a 24-bit m,
// so its whole part is m >> s and its decimals are (m mod 2^s) * 10^6 / 2^s, which
// 64-bit integers hold exactly and round half to even as printf does. The whole part
// changes only every 64 to 100 lines, so its text is kept in *head. Larger values,
// infinities and NaNs (never reached by the loop) go to snprintf.
static char* format_line(char* p, float x, Head* head)
{
    std::uint32_t bits;
    std::memcpy(&bits, &x, sizeof bits);
    const std::uint32_t exponent = (bits >> 23) & 0xFF;
    const std::uint64_t m = exponent == 0 ? (bits & 0x7FFFFF) : (bits & 0x7FFFFF) | 0x800000;
    if (exponent > 150) {
        const int n = std::snprintf(p, 64, "x = %f%s", static_cast<double>(x), line_end);
        return p + (n > 0 ? n : 0);
    }
    const std::uint32_t s = exponent == 0 ? 149 : 150 - exponent;  // x = m * 2^-s

    // Below 2^-40 (s of 64 or more) x * 10^6 is under a quarter and rounds to 0. The
    // rounding is arithmetic, not a branch: its outcome is a coin toss from line to line.
    std::uint32_t whole = 0;
    std::uint32_t micros = 0;
    if (s < 64) {
        const std::uint64_t below_one = (std::uint64_t{1} << s) - 1;
        const std::uint64_t scaled = (m & below_one) * 1000000u;  // below 2^44
        const std::uint64_t rest = scaled & below_one;
        const std::uint64_t half = (below_one >> 1) + 1;
        const std::uint64_t down = scaled >> s;
        whole = static_cast<std::uint32_t>(m >> s);
        micros = static_cast<std::uint32_t>(
            down + (static_cast<std::uint64_t>(rest > half) |
                    (static_cast<std::uint64_t>(rest == half) & down)));
        if (micros == 1000000u) {
            whole++;
            micros = 0;
        }
    }

    const std::uint32_t key = (bits & 0x80000000u) | whole;
    if (key != head->key)
        set_head(head, key);
    std::memcpy(p, head->text, 16);
    p += head->length;

    const std::uint32_t high = micros / 1000;
    std::memcpy(p, triples.digits[high], 4);
    std::memcpy(p + 3, triples.digits[micros - high * 1000], 4);
    std::memcpy(p + 6, line_end, line_end_size);
    return p + 6 + line_end_size;
}

constexpr std::size_t block_size = 1 << 14;
constexpr std::size_t buffer_size = 1 << 21;
constexpr std::size_t line_room = 32;       // more than a line in a window touches
constexpr std::uint64_t room_floats = 4096;  // floats a window may hold
constexpr std::size_t window_room = room_floats * line_room + 64;  // kept free for a window
constexpr std::uint64_t window_lines = 2000;  // about two blocks, so that writes come steadily
constexpr std::uint32_t table_size = 1u << 15;  // entries: 10^t * 2^s at most

// A table entry holds the last t digits of a whole part, the point, six decimals and
// the line end, in 16 bytes.
constexpr std::size_t entry_size = 16;

// What the fast path needs, small enough to stay in registers. The index of a float's
// entry is kept doubled, so that one lea forms it from the float's bits and the entry
// is reached in 8-byte steps.
struct Window {
    char* next;                      // where the next line goes; null once output failed
    const std::uint64_t* halves;     // the table in 8-byte halves, from the window's start
    std::uint64_t minus_twice_base;  // -2 * the bits of the window's first float
    std::uint64_t twice_span;        // 2 * the number of floats in the window
    std::uint64_t head;              // "x = 2621", padded
    std::size_t head_length;
    std::size_t line_length;
};

static char buffer[buffer_size];
static char* unwritten = buffer;  // the first byte of `buffer` not yet written
static std::uint64_t entries[2 * table_size];  // entry j in entries[2j] and entries[2j + 1]
static std::uint32_t entries_key = ~std::uint32_t{0};  // the sign, exponent and t they hold
static Head slow_head = {~std::uint32_t{0}, 0, {}};    // for format_line
static Head group_head = {~std::uint32_t{0}, 0, {}};   // the head of the last window

// Fills the table for the floats m * 2^-s whose entries hold t digits of the whole
// part: entry (r << s) + k holds r in t digits, the point, the six decimals of
// k / 2^s rounded half to even as printf does, and the line end.
static void build_entries(std::uint32_t s, std::uint32_t t)
{
    const std::uint64_t below_one = (std::uint64_t{1} << s) - 1;
    const std::uint64_t half = (below_one >> 1) + 1;
    const std::uint32_t ends = t == 0 ? 1 : t == 1 ? 10 : 100;
    for (std::uint64_t k = 0; k <= below_one; k++) {
        const std::uint64_t scaled = k * 1000000u;
        const std::uint64_t down = scaled >> s;
        const std::uint64_t rest = scaled & below_one;
        // Up when past half, or at half with an odd result: half to even.
        const std::uint64_t up = s > 0 && rest + (down & 1) > half;
        const auto micros = static_cast<std::uint32_t>(down + up);
        const std::uint32_t high = micros / 1000;
        char tail[7 + line_end_size];  // ".DDDDDD" and the line end
        tail[0] = '.';
        std::memcpy(tail + 1, triples.digits[high], 4);
        std::memcpy(tail + 4, triples.digits[micros - high * 1000], 3);
        std::memcpy(tail + 7, line_end, line_end_size);
        // An entry's bytes after its line end are never written out: the next line
        // covers them.
        if (t == 0) {
            std::memcpy(&entries[2 * k], tail, sizeof tail);
            continue;
        }
        for (std::uint32_t r = 0; r < ends; r++) {
            char* entry = reinterpret_cast<char*>(&entries[2 * ((r << s) + k)]);
            std::memcpy(entry, triples.digits[r] + 3 - t, 2);  // r's last t digits
            std::memcpy(entry + t, tail, sizeof tail);
        }
    }
}

// Writes the whole blocks gathered before `next`, each with one fwrite; what is left
// waits at `unwritten`, and moves to the front of `buffer` once the room after it is
// less than a window needs. The new `next`, or null once standard output has failed.
static char* write_blocks(char* next)
{
    for (; next - unwritten >= static_cast<std::ptrdiff_t>(block_size); unwritten += block_size)
        if (std::fwrite(unwritten, 1, block_size, stdout) != block_size || std::ferror(stdout))
            return nullptr;
    if (buffer + buffer_size - next < static_cast<std::ptrdiff_t>(window_room)) {
        const auto left = static_cast<std::size_t>(next - unwritten);
        std::memmove(buffer, unwritten, left);
        unwritten = buffer;
        next = buffer + left;
    }
    return next;
}

// The slow path: writes the line for x, which lies outside the last window, at `next`,
// and returns the window for the floats after it. Kept out of line, so that the fast
// path's loop keeps its window in registers.
#if defined(__GNUC__)
__attribute__((noinline))
#endif
static Window next_window(char* next, float x)
{
    Window w = {write_blocks(next), entries, 0, 0, 0, 0, 0};
    if (w.next == nullptr)
        return w;
    std::uint32_t bits;
    std::memcpy(&bits, &x, sizeof bits);
    const std::uint32_t exponent = (bits >> 23) & 0xFF;
    const std::uint32_t s = 150 - exponent;
    if (exponent > 150 || s > 15) {  // below 2^8, from 2^24 on, infinities and NaNs
        w.next = format_line(w.next, x, &slow_head);
        return w;
    }

    // The head takes "x = ", the sign and up to 4 digits; the entry takes the rest.
    // From 2^8 on no fraction rounds up to 1.000000, so the whole part is m >> s.
    const std::uint32_t m = (bits & 0x7FFFFF) | 0x800000;
    const std::uint32_t whole = m >> s;
    const std::uint32_t negative = bits >> 31;
    std::uint32_t digits = 1;
    for (std::uint32_t left = whole; left >= 10; left /= 10)
        digits++;
    const std::uint32_t t = digits + negative > 4 ? digits + negative - 4 : 0;
    const std::uint32_t ends = t == 0 ? 1 : t == 1 ? 10 : 100;
    if (t > 2 || (std::uint64_t{ends} << s) > table_size) {
        w.next = format_line(w.next, x, &slow_head);
        return w;
    }
    if (const std::uint32_t key = (bits >> 23) | t << 9; key != entries_key) {
        build_entries(s, t);
        entries_key = key;
    }
    const std::uint32_t group = whole / ends;
    if (const std::uint32_t key = negative << 31 | group; key != group_head.key)
        set_head(&group_head, key);
    w.head_length = group_head.length - 1;  // without its point, which the entry holds
    std::memcpy(&w.head, group_head.text, sizeof w.head);  // the entry covers what follows
    w.line_length = w.head_length + t + 7 + line_end_size;

    // This line, and the window: the floats after it with the same head, in this
    // binade. x only grows, so each line of the window is a new float, and a window
    // of room_floats floats fits in the room that write_blocks kept. x steps by
    // about 2^s / 100 floats, so the window ends after about window_lines lines.
    const std::uint64_t group_start = std::uint64_t{group} * ends << s;
    const std::uint64_t index = m - group_start;
    std::memcpy(w.next, &w.head, sizeof w.head);
    std::memcpy(w.next + w.head_length, &entries[2 * index], entry_size);
    w.next += w.line_length;

    const std::uint64_t group_end = group_start + (std::uint64_t{ends} << s);
    std::uint64_t span = (group_end < 0x1000000u ? group_end : 0x1000000u) - m - 1;
    const std::uint64_t most = window_lines * ((std::uint64_t{1} << s) / 100 + 1);
    span = span < most ? span : most;
    span = span < room_floats ? span : room_floats;
    w.halves = entries + 2 * (index + 1);
    w.minus_twice_base = 0 - 2 * (std::uint64_t{bits} + 1);
    w.twice_span = 2 * span;
    return w;
}

// Adds the line "x = %f\n" for x; false once standard output has failed.
static inline bool put_line(Window* w, float x)
{
    std::uint32_t bits;
    std::memcpy(&bits, &x, sizeof bits);
    const std::uint64_t twice_index = 2 * std::uint64_t{bits} + w->minus_twice_base;
    if (twice_index >= w->twice_span) {  // before or after the window
        *w = next_window(w->next, x);
        return w->next != nullptr;
    }
    std::memcpy(w->next, &w->head, sizeof w->head);
    std::memcpy(w->next + w->head_length, &w->halves[twice_index], entry_size);
    w->next += w->line_length;
    return true;
}

// The window before the first line, with nothing gathered yet; on Windows standard
// output is set to binary mode, since the lines carry their own CR LF.
static Window first_window()
{
#if defined(_WIN32)
    _setmode(_fileno(stdout), _O_BINARY);
#endif
    unwritten = buffer;
    return Window{buffer, entries, 0, 0, 0, 0, 0};
}

// Writes the lines not yet written; false if standard output has failed.
static bool finish_lines(Window w)
{
    if (w.next == nullptr)
        return false;
    const auto left = static_cast<std::size_t>(w.next - unwritten);
    return std::fwrite(unwritten, 1, left, stdout) == left && !std::ferror(stdout);
}

#endif
