// What every program of the suite shares: reading a word, reading an integer answer,
// and ending with an exit status that tells whether the program did its job.
// Header-only, so each program stays one binary that needs the C runtime alone.
#ifndef CONSOLE_IO_HPP
#define CONSOLE_IO_HPP

#include <cctype>
#include <climits>
#include <cstdarg>
#include <cstddef>
#include <cstdio>

// The outcome of reading one integer answer.
enum class Answer { number, not_number, end };

// True for the bytes that isspace accepts in the "C" locale; EOF is not white space.
static inline bool is_blank_byte(int c)
{
    return c != EOF && std::isspace(c) != 0;
}

// Drops a bad answer from its byte c up to the next white space, which stays unread;
// `end` if input ends first.
static inline Answer drop_answer(FILE* in, int c)
{
    while (c != EOF && !is_blank_byte(c))
        c = std::getc(in);
    if (c == EOF)
        return Answer::end;
    std::ungetc(c, in);
    return Answer::not_number;
}

// Skips white space and returns the first byte after it, or EOF.
static inline int skip_blanks(FILE* in)
{
    int c = std::getc(in);
    while (is_blank_byte(c))
        c = std::getc(in);
    return c;
}

// The number of bytes in the character that starts w[0..n), n >= 1, in the charset
// that the texts are built in; 1 for a byte that starts no whole character there.
static inline std::size_t character_size(const unsigned char* w, std::size_t n)
{
#if defined(CONSOLE_CHARSET_CP949)
    // A lead byte and its trail byte; every other byte stands alone.
    const bool lead = w[0] >= 0x81 && w[0] <= 0xFE;
    const bool trail = n >= 2 && ((w[1] >= 0x41 && w[1] <= 0x5A) || (w[1] >= 0x61 && w[1] <= 0x7A) ||
                                  (w[1] >= 0x81 && w[1] <= 0xFE));
    return lead && trail ? 2 : 1;
#else
    // A lead byte and as many continuation bytes as it announces.
    const std::size_t size = w[0] >= 0xC2 && w[0] <= 0xDF ? 2
                           : w[0] >= 0xE0 && w[0] <= 0xEF ? 3
                           : w[0] >= 0xF0 && w[0] <= 0xF4 ? 4 : 1;
    if (size > n)
        return 1;
    for (std::size_t k = 1; k < size; k++)
        if ((w[k] & 0xC0) != 0x80)
            return 1;
    return size;
#endif
}

// The length of word[0..kept) cut back to its last whole character, where the word
// went on with the bytes after[0..more), more <= 3: a character that the cut would
// split is left out whole.
static inline std::size_t whole_characters(const char* word, std::size_t kept,
                                           const unsigned char* after, std::size_t more)
{
    std::size_t i = 0;
    while (i < kept) {
        unsigned char w[4] = {0, 0, 0, 0};
        std::size_t n = 0;
        for (std::size_t k = i; k < kept + more && n < 4; k++)
            w[n++] = k < kept ? static_cast<unsigned char>(word[k]) : after[k - kept];
        const std::size_t size = character_size(w, n);
        if (i + size > kept)
            return i;
        i += size;
    }
    return kept;
}

// Reads one word from `in` into word[0 .. capacity-1] as scanf "%s" does, but stores
// at most capacity-1 bytes and its NUL: a longer word is cut at its last whole
// character that fits, and the rest of it is dropped. The white space after the word
// stays unread. False, with word untouched, if input ends first.
static inline bool read_word_from(FILE* in, char* word, std::size_t capacity)
{
    int c = skip_blanks(in);
    if (c == EOF || capacity == 0)
        return false;
    std::size_t length = 0;
    unsigned char after[3];  // the first bytes that did not fit
    std::size_t more = 0;
    while (c != EOF && !is_blank_byte(c)) {
        if (length + 1 < capacity)
            word[length++] = static_cast<char>(c);
        else if (more < sizeof after)
            after[more++] = static_cast<unsigned char>(c);
        c = std::getc(in);
    }
    if (c != EOF)
        std::ungetc(c, in);
    if (more > 0)
        length = whole_characters(word, length, after, more);
    word[length] = '\0';
    return true;
}

// Reads one answer from `in` as scanf "%d" does: white space, an optional sign, decimal
// digits; what follows the digits stays unread. Text without a digit after the sign, or
// a value outside int, is no answer: it is dropped up to the next white space. `end`
// means input ended before an answer; *value is set only for `number`.
static inline Answer read_int_from(FILE* in, int* value)
{
    int c = skip_blanks(in);
    if (c == EOF)
        return Answer::end;
    bool negative = false;
    if (c == '+' || c == '-') {
        negative = c == '-';
        c = std::getc(in);
    }
    if (c == EOF || !std::isdigit(c))
        return drop_answer(in, c);
    // Magnitudes are gathered up to one past INT_MAX, which is as far as INT_MIN reaches.
    const long long limit = static_cast<long long>(INT_MAX) + 1;
    long long magnitude = 0;
    while (c != EOF && std::isdigit(c)) {
        if (magnitude <= limit)
            magnitude = magnitude * 10 + (c - '0');
        c = std::getc(in);
    }
    if (magnitude > (negative ? limit : limit - 1))
        return drop_answer(in, c);
    if (c != EOF)
        std::ungetc(c, in);
    *value = static_cast<int>(negative ? -magnitude : magnitude);
    return Answer::number;
}

// Word input from the keyboard: flushes the prompt first, so that it is on the screen
// (or in the pipe) before the program waits. False if input ends before a word.
static inline bool read_word(char* word, std::size_t capacity)
{
    std::fflush(stdout);
    return read_word_from(stdin, word, capacity);
}

// Writes the printf-style prompt and reads an integer answer into *value, writing the
// prompt again after every answer that is not a number. False if input ends first, or
// once standard output has failed: a prompt that cannot be shown is not asked again.
#if defined(__GNUC__)
__attribute__((format(printf, 2, 3)))
#endif
static inline bool ask_int(int* value, const char* prompt, ...)
{
    for (;;) {
        std::va_list args;
        va_start(args, prompt);
        std::vprintf(prompt, args);
        va_end(args);
        if (std::fflush(stdout) != 0 || std::ferror(stdout))
            return false;
        switch (read_int_from(stdin, value)) {
        case Answer::number: return true;
        case Answer::end: return false;
        case Answer::not_number: break;
        }
    }
}

// Flushes standard output and gives main's exit status: 0 only if the program did its
// job (`done`) and every write to standard output succeeded, else 1.
static inline int exit_status(bool done = true)
{
    const bool flushed = std::fflush(stdout) == 0;
    return done && flushed && !std::ferror(stdout) ? 0 : 1;
}

#endif
