// Linked into the trace build of each program, so that its module imports the hooks
// trace.line(frame_base, site), which the trace build calls before each statement, and
// trace.heap(kind, address, size, old), which hears of each block that the heap gives
// or takes back, and trace.bounds(), which hears that an index is past an array's
// bounds. The build links with --wrap for malloc, calloc, realloc and free, so
// that every call of them, new and delete among them, comes here first, and compiles
// the program with -fsanitize=array-bounds, whose checks call the handler below.
#include <cstddef>

namespace {
// What trace.heap hears: a block about to be freed (a nonzero answer keeps it from
// the allocator: it is not a block that may be freed), one given, one given zeroed,
// one about to be resized (answered as a free is), one resized from `old` (null if the
// allocator refused, and `old` kept), the allocator about to give a block, a free done.
enum Heap : int { freeing = 0, given = 1, zeroed = 2, resizing = 3, resized = 4, allocating = 5, freed = 6 };

}

extern "C" {
__attribute__((import_module("trace"), import_name("line"))) void trace_line(void* frame_base, int site);
__attribute__((import_module("trace"), import_name("heap"))) int trace_heap(int kind, void* address, size_t size,
                                                                            void* old);
__attribute__((import_module("trace"), import_name("bounds"))) void trace_bounds();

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
}
