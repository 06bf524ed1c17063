#!/usr/bin/env python3
"""Fails unless every given program loads exactly the allowed libraries at run time:
the ELF NEEDED entries (readelf -d) or the PE import table's DLL names (objdump -p).
For a WebAssembly module (--wasm) it reads the import section: every import must come
from an allowed module, and none may be a call that opens files, paths or sockets."""
import argparse
import re
import subprocess
import sys


# WASI calls that reach files by name, or sockets: a program that only reads standard
# input and writes standard output needs none of them.
OPENING = ("path_", "sock_", "fd_prestat_")


def leb128(data, at):
    """An unsigned LEB128 number at data[at] and the offset after it."""
    value = shift = 0
    while True:
        byte = data[at]
        at += 1
        value |= (byte & 0x7F) << shift
        shift += 7
        if byte < 0x80:
            return value, at


def wasm_imports(path):
    """The (module, name) pairs of a WebAssembly module's import section."""
    with open(path, "rb") as module:
        data = module.read()
    if data[:4] != b"\0asm":
        raise SystemExit(f"{path} is not a WebAssembly module")
    imports = []
    at = 8
    while at < len(data):
        section, at = data[at], at + 1
        size, at = leb128(data, at)
        if section == 2:
            count, item = leb128(data, at)
            for _ in range(count):
                length, item = leb128(data, item)
                module_name = data[item:item + length].decode()
                item += length
                length, item = leb128(data, item)
                name = data[item:item + length].decode()
                item += length
                kind, item = data[item], item + 1
                if kind == 0:  # a function: its type index
                    _, item = leb128(data, item)
                elif kind in (1, 2):  # a table (after its element type) or a memory: limits
                    item += kind == 1
                    flags, item = leb128(data, item)
                    _, item = leb128(data, item)
                    if flags & 1:
                        _, item = leb128(data, item)
                else:  # a global: its type and mutability
                    item += 2
                imports.append((module_name, name))
        at += size
    return imports


def needed(path, args):
    if args.wasm:
        imports = wasm_imports(path)
        opening = sorted(name for _, name in imports if name.startswith(OPENING))
        print(f"     {path}: imports {', '.join(sorted(name for _, name in imports))}")
        return {module for module, _ in imports} | {f"(opens: {name})" for name in opening}
    if args.readelf:
        out = subprocess.run([args.readelf, "-d", path], capture_output=True, text=True, check=True).stdout
        return set(re.findall(r"\(NEEDED\)\s+Shared library: \[([^\]]+)\]", out))
    out = subprocess.run([args.objdump, "-p", path], capture_output=True, text=True, check=True).stdout
    return set(re.findall(r"^\s*DLL Name: (\S+)", out, re.M))


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    tool = parser.add_mutually_exclusive_group(required=True)
    tool.add_argument("--readelf")
    tool.add_argument("--objdump")
    tool.add_argument("--wasm", action="store_true", help="read WebAssembly import sections")
    parser.add_argument("--allow", action="append", required=True)
    parser.add_argument("programs", nargs="+")
    args = parser.parse_args()

    allowed = set(args.allow)
    failed = 0
    for path in args.programs:
        libraries = needed(path, args)
        if libraries == allowed:
            print(f"ok   {path}: {' '.join(sorted(libraries))}")
        else:
            failed += 1
            print(f"FAIL {path}: loads {sorted(libraries)}, expected exactly {sorted(allowed)}")
    print(f"{len(args.programs) - failed} passed, {failed} failed")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
