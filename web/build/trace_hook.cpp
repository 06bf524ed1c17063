// Linked into the trace build of each program, so that its module imports the hooks
// trace.line(frame_base, site), which the trace build calls before each statement, and
// trace.heap(kind, address, size, old), which hears of each block that the heap gives
// or takes back. The build links with --wrap for malloc, calloc, realloc and free, so
// that every call of them, new and delete among them, comes here first.
#include <cstddef>

namespace {
// What trace.heap hears: a block about to be freed (a nonzero answer keeps it from
// the allocator: it is not a block that may be freed), one given, one given zeroed,
// one about to be resized (answered as a free is), and one resized from `old`.
enum Heap : int { freeing = 0, given = 1, zeroed = 2, resizing = 3, resized = 4 };
}

extern "C" {
__attribute__((import_module("trace"), import_name("line"))) void trace_line(void* frame_base, int site);
__attribute__((import_module("trace"), import_name("heap"))) int trace_heap(int kind, void* address, size_t size,
                                                                            void* old);

void* __real_malloc(size_t size);
void* __real_calloc(size_t count, size_t size);
void* __real_realloc(void* old, size_t size);
void __real_free(void* block);

// Never called: it only keeps the import in the module.
__attribute__((export_name("trace_keep"))) void trace_keep()
{
    trace_line(nullptr, 0);
}

void* __wrap_malloc(size_t size)
{
    void* block = __real_malloc(size);
    if (block)
        trace_heap(given, block, size, nullptr);
    return block;
}

void* __wrap_calloc(size_t count, size_t size)
{
    void* block = __real_calloc(count, size);
    if (block)  // the allocator refuses a product that overflows
        trace_heap(zeroed, block, count * size, nullptr);
    return block;
}

void* __wrap_realloc(void* old, size_t size)
{
    if (old && trace_heap(resizing, old, 0, nullptr) != 0)
        return nullptr;
    void* block = __real_realloc(old, size);
    if (block)
        trace_heap(resized, block, size, old);
    return block;
}

void __wrap_free(void* block)
{
    if (block && trace_heap(freeing, block, 0, nullptr) == 0)
        __real_free(block);
}
}
