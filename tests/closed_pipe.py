#!/usr/bin/env python3
"""A program whose reader has gone before its first write ends as every Unix filter
does: killed by SIGPIPE (a shell sees status 141) where SIGPIPE has its default action,
and with status 1, its output having failed, where SIGPIPE is ignored. Each program
runs on its main case's input with standard output on a pipe whose reading end is
already closed; standard error must stay empty.
Usage: closed_pipe.py --bin-dir DIR [--charset UTF-8|CP949] PROGRAM...
"""
import argparse
import os
import signal
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import cases as C  # noqa: E402
from run_cases import to_bytes  # noqa: E402


def closed_pipe():
    """The writing end of a pipe that nobody reads any more."""
    read, write = os.pipe()
    os.close(read)
    return write


def run(command, stdin, sigpipe_ignored):
    """Runs command with standard output on a closed pipe; its status and standard error."""
    write = closed_pipe()
    try:
        # restore_signals gives the child SIGPIPE's default action; without it the child
        # keeps this script's SIG_IGN.
        done = subprocess.run(command, input=stdin, stdout=write, stderr=subprocess.PIPE, timeout=10,
                              restore_signals=not sigpipe_ignored)
    finally:
        os.close(write)
    return done.returncode, done.stderr


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--bin-dir", required=True)
    parser.add_argument("--charset", default="UTF-8")
    parser.add_argument("programs", nargs="+")
    args = parser.parse_args()
    signal.signal(signal.SIGPIPE, signal.SIG_IGN)
    failures = 0
    for program in args.programs:
        path = os.path.join(args.bin_dir, program)
        case = next((c for c in C.ALL if isinstance(c, C.Run) and c.program == program), None)
        stdin = to_bytes(case.stdin, args.charset) if case else b""
        checks = [
            ("SIGPIPE default: killed by SIGPIPE", [path], False, -signal.SIGPIPE),
            ("SIGPIPE ignored: status 1", [path], True, 1),
            # What a shell sees: 128 + SIGPIPE.
            ("in sh, SIGPIPE default: status 141", ["sh", "-c", '"$0"; echo $? >&2', path], False, 0),
        ]
        for what, command, ignored, wanted in checks:
            status, errors = run(command, stdin, ignored)
            if command[0] == "sh":
                ok = status == 0 and errors.strip() == b"141"
                got = errors.strip().decode(errors="replace")
            else:
                ok = status == wanted and not errors
                got = f"{status}" + (f", standard error {errors[:200]!r}" if errors else "")
            print(("ok   " if ok else "FAIL ") + f"{program}, {what}" + ("" if ok else f": got {got}"))
            failures += not ok
    print(f"{failures} failed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
