// A minimal check harness for the unit tests, which include a program's source to
// reach its helpers. Reports go to standard error, so that standard output can be
// captured from the helpers under test.
#ifndef UNIT_CHECK_HPP
#define UNIT_CHECK_HPP

#include <cstdio>
#include <string>

static int failures = 0;

#define CHECK(condition)                                                            \
    do {                                                                            \
        if (!(condition)) {                                                         \
            std::fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__,   \
                         #condition);                                               \
            failures++;                                                             \
        }                                                                           \
    } while (0)

// Runs `write` with standard output sent to the file CAPTURE_FILE (one for each test
// program, so that tests may run side by side) and returns what it wrote.
template <typename Write>
static std::string captured(Write write)
{
    std::fflush(stdout);
    if (!std::freopen(CAPTURE_FILE, "w", stdout))
        return "<cannot capture>";
    write();
    std::fflush(stdout);
    std::string text;
    if (FILE* in = std::fopen(CAPTURE_FILE, "r")) {
        for (int c; (c = std::getc(in)) != EOF;)
            text += static_cast<char>(c);
        std::fclose(in);
    }
    return text;
}

// The test program's exit status, with a line that says how it went.
static int report()
{
    std::fprintf(stderr, failures ? "%d checks failed\n" : "all checks passed\n", failures);
    return failures ? 1 : 0;
}

#endif
