#!/usr/bin/env python3
"""Fails unless the Windows programs carry the stack protector and it works: the main
function of each given program (each has arrays, or locals whose address is taken)
reads the guard, __stack_chk_guard or the pointer that mingw-w64 reaches it through,
and calls __stack_chk_fail (objdump -d, whose names the unstripped build keeps); and
the probe program, run through the launcher, gets a guard that differs from run to
run, is stopped when it smashes its stack or overruns a fortified memcpy, and runs to
its end when it stays in bounds."""
import argparse
import re
import shlex
import subprocess
import sys


def protected(objdump, path):
    """The functions of path that read the guard and call its failure handler."""
    out = subprocess.run([objdump, "-d", path], capture_output=True, text=True, check=True).stdout
    functions = re.split(r"^[0-9a-f]+ <([^>]+)>:$", out, flags=re.M)
    return {name for name, code in zip(functions[1::2], functions[2::2])
            if re.search(r"\(%rip\).*<(\.refptr\.)?__stack_chk_guard>", code)
            and re.search(r"\bcall\s+\S+ <__stack_chk_fail>", code)}


def run(launcher, probe, *args):
    """The probe's exit status, standard output and standard error for args."""
    done = subprocess.run([*launcher, probe, *args], capture_output=True, text=True,
                          stdin=subprocess.DEVNULL, timeout=60)
    return done.returncode, done.stdout.strip(), done.stderr


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--objdump", required=True)
    parser.add_argument("--launcher", default="", help="the command that runs a program, e.g. wine")
    parser.add_argument("--probe", required=True, help="tests/hardening_probe.cpp, built")
    parser.add_argument("programs", nargs="+")
    args = parser.parse_args()
    launcher = shlex.split(args.launcher)
    failed = []

    for path in args.programs:
        functions = protected(args.objdump, path)
        if "main" in functions:
            print(f"ok   {path}: protected {' '.join(sorted(functions))}")
        else:
            failed.append(f"{path}: main is not protected (protected: {sorted(functions)})")

    guards = [run(launcher, args.probe, "guard") for _ in range(2)]
    values = [int(out, 16) if status == 0 and re.fullmatch(r"[0-9a-f]{16}", out) else None
              for status, out, _ in guards]
    if None in values or values[0] == values[1] or any(v == 0 or v & 0xFF for v in values):
        failed.append(f"the guard is not seeded afresh, nonzero with a zero low byte: {guards}")
    else:
        print(f"ok   the guard: {values[0]:016x}, then {values[1]:016x}")

    for mode, message in (("stack", "stack smashing detected"), ("copy", "buffer overflow detected")):
        status, out, _ = run(launcher, args.probe, mode, "16")
        if status != 0 or out != "x":
            failed.append(f"{mode} 16, in bounds, ended with {status} and wrote {out!r}")
        status, out, err = run(launcher, args.probe, mode, "40")
        if status == 0 or message not in err or out:
            failed.append(f"{mode} 40 was not stopped: status {status}, output {out!r}, errors {err!r}")
        else:
            print(f"ok   {mode} 40 stopped with status {status}: {message}")

    for failure in failed:
        print(f"FAIL {failure}")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
