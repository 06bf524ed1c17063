"""What gdb sees of a native -O0 -g build, line by line, for the memory view's check.

Run inside gdb: gdb -batch -nx -x gdb_steps.py, with GDB_STEPS in the environment set
to JSON { binary, input, files, stops, out }: the program, the file its standard input
comes from, the absolute paths of the program's own sources, the most stops to make,
and where to write them. gdb steps with `step` from main's first line; at every stop in
the program's own files it writes the running frames (outermost first), each with its
variables in scope and their values, as JSON:
  [{ "frames": [{ "fn", "file", "line", "vars": [{ "name", "type", "value" }] }] }]
A value is a leaf { "k": "int" | "char" | "bool" | "float" | "ptr", "set", ... }; or
{ "k": "bytes", "hex", "set" } for a char array: its bytes in hex, "1" or "0" for each;
or { "k": "array", "items" }; or { "k": "struct", "fields": [[name, value]] }.

Whether a value is set: when a call starts, its own variables (not its parameters) are
filled with a pattern of bytes 0xF5 to 0xFF, which no UTF-8 text holds and no int the
programs store is made of, so a value whose bytes still all hold the pattern has not
been stored since the call began. A call is known by a breakpoint on its function's
first instruction: two calls of one function from one line, at the same place on the
stack, would look like one. libc's own debug info is kept out, so that `step` goes
over its calls as over a statement.

With "sample": { "lines", "every", "stack" } in GDB_STEPS, gdb does not step: it runs
from breakpoint to breakpoint and writes a stop at the first of every `every` times that
a line of `lines` (of the first file) is reached, each line counted apart, having filled
`stack` bytes below main's frame with the pattern: for a recursion too deep to step
through whole.
"""
import bisect
import json
import os

import gdb  # noqa: F401, gdb's own module

OPTIONS = json.loads(os.environ["GDB_STEPS"])
OWN = set(OPTIONS["files"])
CHAR_NAMES = ("char", "signed char", "unsigned char", "char8_t")


def poison(address):
    """The pattern byte at `address`: 0xF5 to 0xFF, so neighbours differ."""
    return 0xF5 + address % 11


def is_own(frame):
    """Whether `frame` runs a function of the program's own files."""
    symtab = frame.find_sal().symtab
    return symtab is not None and symtab.fullname() in OWN


def function_name(frame):
    """The function's bare name, as DW_AT_name spells it: no class, no parameters."""
    name = frame.function().name
    return name.split("(")[0].split("::")[-1]


def read(address, size):
    """`size` bytes of the program's memory at `address`, or None where unreadable."""
    try:
        return bytes(gdb.selected_inferior().read_memory(address, size))
    except gdb.MemoryError:
        return None


def unpoisoned(data, address):
    """Whether any byte of `data`, read at `address`, differs from the pattern."""
    return any(byte != poison(address + k) for k, byte in enumerate(data))


def is_skipped_type(type_):
    """va_list is an array of a record natively and a pointer in wasm: by design, not compared."""
    return type_.name in ("va_list", "std::va_list", "__builtin_va_list", "__gnuc_va_list")


class Stack:
    """The variables of the running frames, for reaching what a pointer points at."""

    def __init__(self, frames, globals_):
        self.frames = frames      # outermost first: [(depth, [(name, address, type)])]
        self.globals = globals_   # [(name, address, type)] of the program's own files
        # The variables by address, the innermost frame's first where two begin alike, and
        # by where each ends: a deep stack's pointers are each found by halves.
        order, self.ends = [], {}
        for rank, (depth, variables) in enumerate(reversed(frames)):
            for k, (name, start, type_) in enumerate(variables):
                order.append((start, rank, k, depth, name, type_))
                self.ends.setdefault(start + type_.sizeof, name)
        order.sort(key=lambda entry: entry[:3])
        self.starts = [entry[0] for entry in order]
        self.order = order

    def reach(self, address, target):
        """What a pointer to `address` reaches, as the model names it."""
        if address == 0:
            return {"to": "null"}
        size = target.sizeof if target.code != gdb.TYPE_CODE_VOID else 0
        at = bisect.bisect_right(self.starts, address)
        # The variable that begins last at or before `address`, the first of those that
        # begin there, if it holds the address.
        while at > 1 and self.starts[at - 2] == self.starts[at - 1]:
            at -= 1
        if at > 0:
            start, _, _, depth, name, type_ = self.order[at - 1]
            if start <= address < start + type_.sizeof:
                return {"to": "frame", "depth": depth, "path": name + path(type_, address - start, size)}
        for name, start, type_ in self.globals:
            if start <= address < start + type_.sizeof:
                return {"to": "global", "path": name + path(type_, address - start, size)}
        if address in self.ends:
            # One past an object's end: what lies there differs from build to build.
            return {"to": "past", "of": self.ends[address]}
        if size == 1:
            data = read(address, 257) or b""
            end = data.find(b"\0")
            if end >= 0:
                return {"to": "string", "hex": data[:end].hex()}
        return {"to": "elsewhere"}


def path(type_, offset, size):
    """The element or field path of byte `offset` into `type_`, down to an object of `size` bytes."""
    type_ = type_.strip_typedefs()
    if offset == 0 and type_.sizeof <= size:
        return ""
    if type_.code == gdb.TYPE_CODE_ARRAY:
        element = type_.target()
        i = offset // element.sizeof
        return "[%d]%s" % (i, path(element, offset - i * element.sizeof, size))
    if type_.code == gdb.TYPE_CODE_STRUCT:
        fields = [f for f in type_.fields() if not f.is_base_class and hasattr(f, "bitpos")]
        before = [f for f in fields if f.bitpos // 8 <= offset]
        if before:
            field = before[-1]
            return ".%s%s" % (field.name, path(field.type, offset - field.bitpos // 8, size))
    return ""


def is_char(type_):
    """Whether `type_` is one of the char types, which the view shows as characters."""
    return type_.code in (gdb.TYPE_CODE_INT, gdb.TYPE_CODE_CHAR) and type_.sizeof == 1 and \
        type_.unqualified().name in CHAR_NAMES


def value_of(type_, data, address, stack):
    """The JSON value of `type_` held in `data`, which was read at `address`."""
    type_ = type_.strip_typedefs()
    code = type_.code
    if code == gdb.TYPE_CODE_ARRAY:
        element = type_.target().strip_typedefs()
        count = type_.sizeof // element.sizeof if element.sizeof else 0
        if is_char(element):
            return {"k": "bytes", "hex": data.hex(),
                    "set": "".join("1" if data[k] != poison(address + k) else "0" for k in range(len(data)))}
        return {"k": "array", "items": [
            value_of(element, data[i * element.sizeof:(i + 1) * element.sizeof], address + i * element.sizeof, stack)
            for i in range(count)]}
    if code in (gdb.TYPE_CODE_STRUCT, gdb.TYPE_CODE_UNION):
        fields = []
        for field in type_.fields():
            if field.is_base_class or not hasattr(field, "bitpos"):
                continue
            if field.bitsize:
                fields.append([field.name, bitfield_of(field, data, address)])
                continue
            at = field.bitpos // 8
            size = field.type.strip_typedefs().sizeof
            fields.append([field.name, value_of(field.type, data[at:at + size], address + at, stack)])
        return {"k": "struct", "fields": fields}
    leaf = {"set": unpoisoned(data, address)}
    if code == gdb.TYPE_CODE_PTR:
        target = int.from_bytes(data, "little")
        return {"k": "ptr", **leaf, **stack.reach(target, type_.target().strip_typedefs())}
    if code == gdb.TYPE_CODE_FLT:
        return {"k": "float", **leaf, "bits": str(int.from_bytes(data, "little")), "size": len(data)}
    if code == gdb.TYPE_CODE_BOOL:
        return {"k": "bool", **leaf, "v": data[0] != 0}
    if is_char(type_):
        return {"k": "char", **leaf, "byte": data[0], "plain": type_.unqualified().name == "char",
                "v": int.from_bytes(data, "little", signed=type_.is_signed)}
    if code == gdb.TYPE_CODE_ENUM:
        return enum_of(type_, int.from_bytes(data, "little", signed=type_.is_signed), leaf)
    return {"k": "int", **leaf, "v": str(int.from_bytes(data, "little", signed=type_.is_signed))}


def enum_of(type_, number, leaf):
    """An enum's leaf: its number, and the name of its enumerator if one has that value."""
    names = [field.name for field in type_.fields() if field.enumval == number]
    return {"k": "int", **leaf, "v": str(number), "name": names[0] if names else None}


def bitfield_of(field, data, address):
    """A bitfield's leaf, from its bits of the record's bytes `data` read at `address`:
    set if a byte that holds its bits no longer holds the pattern."""
    first, last = field.bitpos // 8, (field.bitpos + field.bitsize - 1) // 8
    word = int.from_bytes(data[first:last + 1], "little") >> (field.bitpos - first * 8)
    number = word & ((1 << field.bitsize) - 1)
    type_ = field.type.strip_typedefs()
    if type_.is_signed and number >> (field.bitsize - 1):
        number -= 1 << field.bitsize
    leaf = {"set": unpoisoned(data[first:last + 1], address + first)}
    if type_.code == gdb.TYPE_CODE_ENUM:
        return enum_of(type_, number, leaf)
    return {"k": "int", **leaf, "v": str(number)}


def block_symbols(block):
    """The variables and parameters of `block` and the blocks around it up to its function,
    innermost first; a name shadowed by an inner one is left out."""
    seen, found = set(), []
    while block is not None:
        for symbol in block:
            if not (symbol.is_variable or symbol.is_argument) or symbol.name in seen:
                continue
            seen.add(symbol.name)
            found.append(symbol)
        if block.function is not None:
            break
        block = block.superblock
    return found


_locals = {}


def all_locals(frame):
    """Every local variable (not parameter) of the frame's function, in all its blocks."""
    function = frame.function()
    key = (function.symtab.fullname(), function.line, function.name)
    if key not in _locals:
        outer = frame.block()
        while outer.function is None:
            outer = outer.superblock
        found = {}
        for entry in function.symtab.linetable():
            if outer.start <= entry.pc < outer.end:
                for symbol in block_symbols(gdb.block_for_pc(entry.pc)):
                    # A static variable is the same object at every call: never a new one.
                    if symbol.is_variable and symbol.addr_class != gdb.SYMBOL_LOC_STATIC:
                        found.setdefault((symbol.name, symbol.line), symbol)
        _locals[key] = list(found.values())
    return _locals[key]


def fill_pattern(frame):
    """Fills the new call's own variables with the pattern: nothing is stored in them yet."""
    inferior = gdb.selected_inferior()
    for symbol in all_locals(frame):
        try:
            address = int(symbol.value(frame).address)
        except gdb.error:
            continue
        size = symbol.type.sizeof
        inferior.write_memory(address, bytes(poison(address + k) for k in range(size)))


def program_globals(symtab):
    """The variables of static storage that the program's own files define."""
    found = []
    for block in (symtab.global_block(), symtab.static_block()):
        for symbol in block:
            if symbol.is_variable and symbol.symtab is not None and symbol.symtab.fullname() in OWN:
                try:
                    found.append((symbol.name, int(symbol.value().address), symbol.type))
                except gdb.error:
                    pass
    return found


def function_entries(symtab):
    """The first instruction of every function of the program's own files."""
    entries = set()
    for block in (symtab.global_block(), symtab.static_block()):
        for symbol in block:
            if symbol.is_function and symbol.symtab is not None and symbol.symtab.fullname() in OWN:
                try:
                    entries.add(int(symbol.value().address))
                except gdb.error:
                    pass
    return entries


def locate(frame, symbols):
    """[(symbol, address)] of those `symbols` that live in memory in `frame`."""
    located = []
    for symbol in symbols:
        try:
            located.append((symbol, int(symbol.value(frame).address)))
        except (gdb.error, TypeError):
            pass
    return located


def snapshot(frames, globals_):
    """The stop's frames, outermost first, with their variables in scope and values."""
    scopes, reachable = [], []
    for depth, frame in enumerate(frames):
        located = locate(frame, block_symbols(frame.block()))
        names = {symbol.name for symbol, _ in located}
        others = locate(frame, [s for s in all_locals(frame) if s.name not in names])
        scopes.append([(symbol, address) for symbol, address in located if not is_skipped_type(symbol.type)])
        reachable.append((depth, [(symbol.name, address, symbol.type) for symbol, address in located + others]))
    stack = Stack(reachable, globals_)
    result = []
    for frame, located in zip(frames, scopes):
        sal = frame.find_sal()
        variables = []
        for symbol, address in located:
            data = read(address, symbol.type.sizeof)
            if data is not None:
                variables.append({"name": symbol.name, "type": str(symbol.type), "param": symbol.is_argument,
                                  "value": value_of(symbol.type, data, address, stack)})
        result.append({"fn": function_name(frame), "file": sal.symtab.fullname(), "line": sal.line,
                       "vars": variables})
    return {"frames": result}


def own_frames():
    """The running frames of the program's own functions, outermost first."""
    frames = []
    frame = gdb.newest_frame()
    while frame is not None:
        if frame.function() is not None and is_own(frame):
            frames.append(frame)
        frame = frame.older()
    return frames[::-1]


def gdb_quoted(text):
    """`text` as one argument of a gdb command."""
    return '"%s"' % text.replace("\\", "\\\\").replace('"', '\\"')


def shell_quoted(text):
    """`text` as one word of the shell that starts the program."""
    return "'%s'" % text.replace("'", "'\\''")


def running():
    """Whether the program is still there to step."""
    return gdb.selected_inferior().pid != 0 and gdb.selected_thread() is not None


def fill_stack(frame, size):
    """Fills `size` bytes of the stack below `frame`'s with the pattern, where the calls to
    come will have their frames."""
    bottom = int(frame.read_register("sp")) - size
    gdb.selected_inferior().write_memory(bottom, bytes(poison(bottom + k) for k in range(size)))


def sampled(sample, globals_):
    """The stops at every `every`-th time each of the sample's lines is reached. The stack
    below main's frame is filled with the pattern once, rather than each call's variables
    as it begins: right for calls that go down once, each frame where none was before."""
    fill_pattern(gdb.newest_frame())
    fill_stack(gdb.newest_frame(), sample["stack"])
    lines = {}
    for line in sample["lines"]:
        breakpoint = gdb.Breakpoint("%s:%d" % (OPTIONS["files"][0], line), internal=True)
        lines[breakpoint.number] = (breakpoint, line)
    stops = []
    while running() and len(stops) < OPTIONS["stops"]:
        try:
            gdb.execute("continue", to_string=True)
        except gdb.error:
            break
        if not running():
            break
        pc = gdb.newest_frame().pc()
        for breakpoint, _ in lines.values():
            if pc in [location.address for location in breakpoint.locations]:
                breakpoint.ignore_count = sample["every"] - 1  # gdb passes the next ones by itself
        stops.append(snapshot(own_frames(), globals_))
    return stops


def main():
    """Steps the program from main's first line and writes its stops."""
    for command in ("set confirm off", "set pagination off", "set width 0", "set debuginfod enabled off",
                    "set debug-file-directory /nonexistent", "set startup-with-shell on"):
        gdb.execute(command, to_string=True)
    gdb.execute("file %s" % gdb_quoted(OPTIONS["binary"]), to_string=True)
    gdb.execute("start < %s > /dev/null" % shell_quoted(OPTIONS["input"]), to_string=True)
    symtab = gdb.selected_frame().find_sal().symtab
    globals_ = program_globals(symtab)
    if OPTIONS.get("sample"):
        stops = sampled(OPTIONS["sample"], globals_)
        with open(OPTIONS["out"], "w", encoding="utf-8") as out:
            json.dump(stops, out)
        if running():
            gdb.execute("kill", to_string=True)
        return
    entries = function_entries(symtab)
    for address in entries:
        gdb.Breakpoint("*0x%x" % address, internal=True)
    stops = []
    entered = True  # main's first line: a new call
    while running() and len(stops) < OPTIONS["stops"]:
        frame = gdb.newest_frame()
        if frame.pc() in entries:
            entered = True  # a call's first instruction: its first line comes next
        elif is_own(frame):
            if entered:
                fill_pattern(frame)
                entered = False
            stops.append(snapshot(own_frames(), globals_))
        elif own_frames():
            gdb.execute("finish", to_string=True)  # out of a function of another file
            continue
        else:
            break  # main has returned
        try:
            gdb.execute("step", to_string=True)
        except gdb.error:
            break
    with open(OPTIONS["out"], "w", encoding="utf-8") as out:
        json.dump(stops, out)
    if running():
        gdb.execute("kill", to_string=True)


main()
