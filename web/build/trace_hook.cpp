// Linked into the trace build of each program, so that its module imports the hook
// trace.line(frame_base, site), which the trace build calls before each statement.
extern "C" {
__attribute__((import_module("trace"), import_name("line"))) void trace_line(void* frame_base, int site);

// Never called: it only keeps the import in the module.
__attribute__((export_name("trace_keep"))) void trace_keep()
{
    trace_line(nullptr, 0);
}
}
