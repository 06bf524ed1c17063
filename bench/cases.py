#!/usr/bin/env python3
"""How soon the programs end where the case table (tests/cases.py) checks only that they
do: after their reader has gone, once their output has failed, and after a million
alerts to a character device. Each is timed against its own baseline, the same program
run beside it in the same round on what ends it at once, which goes first alternating
from round to round; the median ratio over the rounds is printed with its goal. It
prints and does not fail.

Usage: bench/cases.py [--bin-dir build/default/bin] [--exe-suffix .exe] [--launcher wine]
                      [--rounds 11]
"""
import argparse
import os
import shlex
import signal
import statistics
import subprocess
import threading
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


def closed_pipe():
    """The writing end of a pipe that nobody reads any more."""
    read, write = os.pipe()
    os.close(read)
    return write


def whole_run(command, stdin, stdout):
    """The seconds from the program's start to its end, with `stdout` (a file descriptor)."""
    started = time.monotonic()
    subprocess.run(command, input=stdin, stdout=stdout, stderr=subprocess.DEVNULL, restore_signals=False)
    return time.monotonic() - started


def to_device(device, stdin, endless=False):
    """A measure: the whole run with standard output on `device`, `stdin` written once or,
    `endless`, again and again while the program reads."""
    def measure(command):
        with open(device, "wb") as sink:
            if not endless:
                return whole_run(command, stdin, sink.fileno())
            started = time.monotonic()
            proc = subprocess.Popen(command, stdin=subprocess.PIPE, stdout=sink, stderr=subprocess.DEVNULL)

            def feed():
                try:
                    while True:
                        proc.stdin.write(stdin * 1024)
                except (BrokenPipeError, OSError, ValueError):
                    pass
            threading.Thread(target=feed, daemon=True).start()
            proc.wait()
            return time.monotonic() - started
    return measure


def to_closed_pipe(stdin):
    """A measure: the whole run with standard output on a pipe already closed."""
    def measure(command):
        write = closed_pipe()
        try:
            return whole_run(command, stdin, write)
        finally:
            os.close(write)
    return measure


def reader_goes(stdin, read_bytes=1 << 20):
    """A measure: the seconds from the reader's going, after `read_bytes`, to the end."""
    def measure(command):
        proc = subprocess.Popen(command, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                stderr=subprocess.DEVNULL, restore_signals=False)
        proc.stdin.write(stdin)
        proc.stdin.close()
        got = 0
        while got < read_bytes:
            chunk = proc.stdout.read1(65536)
            if not chunk:
                break
            got += len(chunk)
        proc.stdout.close()
        closed = time.monotonic()
        proc.wait()
        return time.monotonic() - closed
    return measure


# [program, what, its measure, the baseline's words, the baseline's measure, the goal]
FIGURES = [
    ["float_step", "ending after its reader went", reader_goes(b""),
     "a whole run on a pipe already closed", to_closed_pipe(b""), 1],
    ["alert_repeat", "ending after its reader went, 2147483647 alerts asked", reader_goes(b"2147483647\n"),
     "a whole run on a pipe already closed", to_closed_pipe(b"2147483647\n"), 1],
    ["array_copy", "a whole run of endless bad answers to a full disk", to_device("/dev/full", b"x ", endless=True),
     "one of five good answers", to_device("/dev/full", b"1 2 3 4 5\n"), 3],
    ["hand_choice", "a whole run of endless bad answers to a full disk", to_device("/dev/full", b"x\n", endless=True),
     "one of a good answer", to_device("/dev/full", b"1\n"), 3],
    ["alert_repeat", "a whole run of 2147483647 alerts to a full disk", to_device("/dev/full", b"2147483647\n"),
     "one of none", to_device("/dev/full", b"0\n"), 2],
    ["alert_repeat", "a whole run of a million alerts to /dev/null", to_device("/dev/null", b"1000000\n"),
     "one of none", to_device("/dev/null", b"0\n"), 20],
]


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--bin-dir", default=os.path.join(ROOT, "build/default/bin"))
    parser.add_argument("--exe-suffix", default="")
    parser.add_argument("--launcher", default="", help="command that runs a program, e.g. wine")
    parser.add_argument("--rounds", type=int, default=11)
    args = parser.parse_args()
    # Ignored here and kept so in the programs: a write to a closed pipe fails, as on
    # platforms without SIGPIPE, where the case table checks it too.
    signal.signal(signal.SIGPIPE, signal.SIG_IGN)
    launcher = shlex.split(args.launcher)
    for program, what, measure, against, baseline, goal in FIGURES:
        command = launcher + [os.path.join(args.bin_dir, program + args.exe_suffix)]
        ratios = []
        for round_ in range(args.rounds):
            if round_ % 2 == 0:
                figure, base = measure(command), baseline(command)
            else:
                base, figure = baseline(command), measure(command)
            ratios.append(figure / base)
        print(f"{program}: {what}: {statistics.median(ratios):.2f} times {against} "
              f"(median of {args.rounds} rounds; goal: {goal} or less)")


if __name__ == "__main__":
    main()
