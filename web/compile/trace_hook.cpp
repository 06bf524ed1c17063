// Linked into the trace build of each program, so that its module imports the hooks
// trace.line(frame_base, site), which the trace build calls before each statement, and
// trace.heap(kind, address, size, old), which hears of each block that the heap gives
// or takes back, and trace.bounds(), which hears that an index is past an array's
// bounds, and trace.call(kind, a, b, size), which hears of a call of the C library
// whose arguments the checks read before it runs. The build links with --wrap for
// malloc, calloc, realloc and free, so that every call of them, new and delete among
// them, comes here first, and for memcpy, strcpy, strcat, scanf and printf; it
// compiles the program with -fsanitize=array-bounds, whose checks call the handler
// below, and with -fno-builtin-memcpy, so that a memcpy stays a call of memcpy: as a
// builtin it becomes the same bulk copy as a memmove, or loads and stores. This file is
// compiled at -O2, so that its own variables stay out of memory, each of whose accesses
// the trace build reports and checks.
#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <cstdio>

namespace {
// What trace.heap hears: a block about to be freed (a nonzero answer keeps it from
// the allocator: it is not a block that may be freed), one given, one given zeroed,
// one about to be resized (answered as a free is), one resized from `old` (null if the
// allocator refused, and `old` kept), the allocator about to give a block, a free done.
enum Heap : int { freeing = 0, given = 1, zeroed = 2, resizing = 3, resized = 4, allocating = 5, freed = 6 };

// What trace.call hears: a copy of `size` bytes from b to a, a string b copied to a or
// appended to the one there, the format a and the arguments b of a scanf or a printf;
// and that the call it answered with 1 (an error that the run goes on past, whose
// call's own accesses are not checked again) has returned.
enum Call : int { copy = 0, string_copy = 1, string_append = 2, scan = 3, print = 4, returned = 5 };

}

extern "C" {
__attribute__((import_module("trace"), import_name("line"))) void trace_line(void* frame_base, int site);
__attribute__((import_module("trace"), import_name("heap"))) int trace_heap(int kind, void* address, size_t size,
                                                                            void* old);
__attribute__((import_module("trace"), import_name("bounds"))) void trace_bounds();
__attribute__((import_module("trace"), import_name("call"))) int trace_call(int kind, const void* a, const void* b,
                                                                            size_t size);

// The bounds check's handler, of Clang's minimal runtime: it takes nothing, so that the
// check keeps no copy of the index in the frame, whose layout stays the plain build's.
// The access that follows says which array.
void __ubsan_handle_out_of_bounds_minimal()
{
    trace_bounds();
}

void* __real_malloc(size_t size);
void* __real_calloc(size_t count, size_t size);
void* __real_realloc(void* old, size_t size);
void __real_free(void* block);
char* __real_strcpy(char* to, const char* from);
char* __real_strcat(char* to, const char* from);

// Never called: it only keeps the import in the module.
__attribute__((export_name("trace_keep"))) void trace_keep()
{
    trace_line(nullptr, 0);
}

void* __wrap_malloc(size_t size)
{
    trace_heap(allocating, nullptr, size, nullptr);
    void* block = __real_malloc(size);
    trace_heap(given, block, block ? size : 0, nullptr);
    return block;
}

void* __wrap_calloc(size_t count, size_t size)
{
    trace_heap(allocating, nullptr, size, nullptr);
    void* block = __real_calloc(count, size);
    // The allocator refuses a product that overflows; a block refused is given as null.
    trace_heap(zeroed, block, block ? count * size : 0, nullptr);
    return block;
}

void* __wrap_realloc(void* old, size_t size)
{
    if (old && trace_heap(resizing, old, 0, nullptr) != 0)
        return nullptr;
    if (!old)
        trace_heap(allocating, nullptr, size, nullptr);
    void* block = __real_realloc(old, size);
    trace_heap(resized, block, block ? size : 0, old);
    return block;
}

void __wrap_free(void* block)
{
    if (block && trace_heap(freeing, block, 0, nullptr) == 0) {
        __real_free(block);
        trace_heap(freed, block, 0, nullptr);
    }
}

// Copied here a word at a time, as the builtin copied a small copy of known size: the C
// library's memcpy copies a byte at a time where the two are not aligned alike, and each
// access is checked. (No builtin here: a loop made a call of memcpy would come back.)
// Each loop is one load and one store, not unrolled, so that a copy that runs past a
// variable is a walk that the checks see.
__attribute__((no_builtin("memcpy"))) void* __wrap_memcpy(void* to, const void* from, size_t size)
{
    const int said = trace_call(copy, to, from, size);
    auto* into = static_cast<unsigned char*>(to);
    const auto* out = static_cast<const unsigned char*>(from);
#pragma clang loop unroll(disable)
    for (; size >= 8; size -= 8, into += 8, out += 8) {
        std::uint64_t word;
        __builtin_memcpy(&word, out, 8);
        __builtin_memcpy(into, &word, 8);
    }
    if (size >= 4) {
        std::uint32_t word;
        __builtin_memcpy(&word, out, 4);
        __builtin_memcpy(into, &word, 4);
        size -= 4, into += 4, out += 4;
    }
#pragma clang loop unroll(disable)
    for (; size > 0; size--)
        *into++ = *out++;
    if (said)
        trace_call(returned, nullptr, nullptr, 0);
    return to;
}

char* __wrap_strcpy(char* to, const char* from)
{
    const int said = trace_call(string_copy, to, from, 0);
    char* copied = __real_strcpy(to, from);
    if (said)
        trace_call(returned, nullptr, nullptr, 0);
    return copied;
}

char* __wrap_strcat(char* to, const char* from)
{
    const int said = trace_call(string_append, to, from, 0);
    char* joined = __real_strcat(to, from);
    if (said)
        trace_call(returned, nullptr, nullptr, 0);
    return joined;
}

// A va_list is a pointer to the arguments in the caller's frame, one after another,
// each aligned to its size: the checks read them there by the format's conversions.
int __wrap_scanf(const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    const int said = trace_call(scan, format, arguments, 0);
    const int stored = std::vscanf(format, arguments);
    va_end(arguments);
    if (said)
        trace_call(returned, nullptr, nullptr, 0);
    return stored;
}

int __wrap_printf(const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    const int said = trace_call(print, format, arguments, 0);
    const int written = std::vprintf(format, arguments);
    va_end(arguments);
    if (said)
        trace_call(returned, nullptr, nullptr, 0);
    return written;
}
}
