#!/usr/bin/env python3
"""Fails unless every given program loads exactly the allowed libraries at run time:
the ELF NEEDED entries (readelf -d) or the PE import table's DLL names (objdump -p)."""
import argparse
import re
import subprocess
import sys


def needed(path, args):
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
