#!/usr/bin/env python3
"""Runs the end-to-end cases of tests/cases.py against built programs.

The charset, the line end and a launcher (such as wine for a Windows build) are
parameters, so the same cases serve every build. It ends with status 0 if every case
passed, 1 if one failed, and 77 (CTest's SKIP_RETURN_CODE in tests/CMakeLists.txt) if
none failed but some could not run here, each named with its reason on a SKIP line.
"""
import argparse
import concurrent.futures
import os
import select
import shlex
import signal
import subprocess
import sys
import tempfile
import threading
import time

import cases as C

# Seconds for any one program run: a guard against a hang, ten times what the slowest
# build (the page's trace build, under Node) takes for its longest case on an idle machine.
TIMEOUT = 60
SKIPPED = 77  # the exit status when every case that ran passed but some could not run


def to_bytes(text, charset):
    """A case's text (str, bytes, a list of them, or a dict by charset) in the given charset."""
    if isinstance(text, dict):
        return to_bytes(text[charset], charset)
    if isinstance(text, list):
        return b"".join(to_bytes(part, charset) for part in text)
    if isinstance(text, bytes):
        return text
    return text.encode("cp949" if charset == "CP949" else "utf-8")


class Setup:
    def __init__(self, args):
        self.bin_dir = args.bin_dir
        self.charset = args.charset
        self.crlf = args.newline == "CRLF"
        self.launcher = shlex.split(args.launcher) if args.launcher else []
        self.suffix = args.exe_suffix
        # A launcher such as Wine may speak on standard error; the programs never do.
        self.quiet_stderr = not self.launcher

    def command(self, program):
        return self.launcher + [os.path.join(self.bin_dir, program + self.suffix)]

    def encode(self, text):
        """A case's text as the bytes that the build reads or writes."""
        data = to_bytes(text, self.charset)
        return data.replace(b"\n", b"\r\n") if self.crlf else data


def show(data, limit=400):
    text = repr(data)
    return text if len(text) <= limit else text[:limit] + f"... ({len(data)} bytes)"


def differ(what, expected, actual):
    if expected == actual:
        return None
    at = next((i for i, (a, b) in enumerate(zip(expected, actual)) if a != b),
              min(len(expected), len(actual)))
    return (f"{what} differs at byte {at}\n    expected: {show(expected[max(0, at - 40):at + 80])}\n"
            f"    actual:   {show(actual[max(0, at - 40):at + 80])}")


def combine(*problems):
    return "\n    ".join(p for p in problems if p) or None


def check_status(status, expected):
    return None if status == expected else f"exit status {status}, expected {expected}"


def check_stderr(setup, stream):
    """Standard error stays unused; a sanitizer's report lands there too."""
    if not setup.quiet_stderr:
        return None
    stream.seek(0)
    data = stream.read()
    return f"wrote to standard error: {show(data, 2000)}" if data else None


def run_batch(setup, case):
    with tempfile.TemporaryFile() as errors:
        def run():
            errors.seek(0)
            errors.truncate()
            return subprocess.run(setup.command(case.program), input=setup.encode(case.stdin),
                                  stdout=subprocess.PIPE, stderr=errors, timeout=TIMEOUT)
        done = run()
        if setup.launcher and not done.stdout and done.returncode != case.status:
            # Every case's program writes something; nothing at all means the launcher
            # (Wine, while its new prefix settles) did not start it. Once more, then.
            print(f"note {case.program}: {case.name}: the first run wrote nothing "
                  f"(status {done.returncode}); running it again")
            done = run()
        return combine(differ("output", setup.encode(case.stdout), done.stdout),
                       check_status(done.returncode, case.status), check_stderr(setup, errors))


def read_until(proc, expected, deadline):
    """Reads the program's output until it ends with `expected`; the output read."""
    seen = b""
    fd = proc.stdout.fileno()
    while not seen.endswith(expected):
        left = deadline - time.monotonic()
        if left <= 0 or not select.select([fd], [], [], left)[0]:
            return seen, f"no prompt {show(expected)} within the time limit; output {show(seen)}"
        chunk = os.read(fd, 65536)
        if not chunk:
            return seen, f"output ended before the prompt {show(expected)}; output {show(seen)}"
        seen += chunk
    return seen, None


def run_dialogue(setup, case):
    with tempfile.TemporaryFile() as errors:
        proc = subprocess.Popen(setup.command(case.program), stdin=subprocess.PIPE,
                                stdout=subprocess.PIPE, stderr=errors)
        try:
            output = b""
            for prompt, answer in case.steps:
                seen, problem = read_until(proc, setup.encode(prompt), time.monotonic() + TIMEOUT)
                output += seen
                if problem:
                    return problem
                proc.stdin.write(setup.encode(answer))
                proc.stdin.flush()
            proc.stdin.close()
            output += proc.stdout.read()
            status = proc.wait(timeout=TIMEOUT)
        finally:
            proc.kill()
            proc.wait()
        return combine(differ("output", setup.encode(case.stdout), output),
                       check_status(status, case.status), check_stderr(setup, errors))


def feed_endlessly(proc, data):
    """Writes data to the program's standard input again and again until it stops reading."""
    def feed():
        try:
            while True:
                proc.stdin.write(data)
        except (BrokenPipeError, OSError, ValueError):
            pass
    threading.Thread(target=feed, daemon=True).start()


def io_counts(pid):
    """The write calls that process `pid` has made and the bytes they wrote, from Linux's
    /proc/PID/io (a process that has ended and is not yet waited for still has it)."""
    with open(f"/proc/{pid}/io", encoding="ascii") as counts:
        fields = dict(line.split(": ") for line in counts.read().splitlines())
    return int(fields["syscw"]), int(fields["wchar"])


def wait_counted(proc, timeout):
    """Waits for the program's end, no longer than `timeout` (a guard against a hang):
    its status and its io_counts at its end."""
    # The counts go with the process once it is waited for: wait first without reaping.
    done = threading.Thread(target=os.waitid, args=(os.P_PID, proc.pid, os.WEXITED | os.WNOWAIT), daemon=True)
    done.start()
    done.join(timeout)
    if done.is_alive():
        raise subprocess.TimeoutExpired(proc.args, timeout)
    counts = io_counts(proc.pid)
    return proc.wait(), counts


def run_to_device(setup, case, device, stdin=None):
    """Runs the program with standard output on `device`: its status and io_counts."""
    stdin = case.stdin if stdin is None else stdin
    with open(device, "wb") as sink, tempfile.TemporaryFile() as errors:
        proc = subprocess.Popen(setup.command(case.program), stdin=subprocess.PIPE,
                                stdout=sink, stderr=errors)
        try:
            if getattr(case, "endless", False):
                feed_endlessly(proc, setup.encode(stdin) * 1024)
            else:
                try:
                    proc.stdin.write(setup.encode(stdin))
                    proc.stdin.close()
                except BrokenPipeError:
                    pass
            try:
                status, counts = wait_counted(proc, TIMEOUT)
            except subprocess.TimeoutExpired:
                return None, None, f"still running after {TIMEOUT} s"
        finally:
            proc.kill()
            proc.wait()
        return status, counts, check_stderr(setup, errors)


def unavailable(*paths):
    """A skip naming the first of `paths` that this machine lacks, or None."""
    missing = next((path for path in paths if not os.path.exists(path)), None)
    return missing and f"skip: no {missing} here"


def run_full_disk(setup, case):
    skip = unavailable("/dev/full", *(["/proc/self/io"] if case.alike is not None else []))
    if skip:
        return skip
    status, counts, problem = run_to_device(setup, case, "/dev/full")
    if status is None or case.alike is None:
        return combine(problem, status is not None and check_status(status, 1))
    _, alike, alike_problem = run_to_device(setup, case, "/dev/full", case.alike)
    if alike is None:
        return f"on {show(setup.encode(case.alike))}: {alike_problem}"
    more = counts[0] - alike[0]
    return combine(problem, check_status(status, 1),
                   None if more <= C.WRITE_SLACK else
                   f"{counts[0]} write calls, {more} more than on {show(setup.encode(case.alike))}: "
                   "it wrote on after its output had failed")


def run_char_device(setup, case):
    skip = unavailable("/dev/null", "/proc/self/io")
    if skip:
        return skip
    status, counts, problem = run_to_device(setup, case, "/dev/null")
    if status is None:
        return problem
    _, alike, alike_problem = run_to_device(setup, case, "/dev/null", case.alike)
    if alike is None:
        return f"on {show(setup.encode(case.alike))}: {alike_problem}"
    calls, wrote = counts[0] - alike[0], counts[1] - alike[1]
    # Far fewer would mean the counts are not the program's: a launcher ran it in another
    # process. A launcher's own writes (Node's 8-byte wake-ups) differ a little run to run.
    if wrote < case.more * 0.99:
        return f"the counts show {wrote} bytes more written than on {show(setup.encode(case.alike))}, not {case.more}"
    return combine(problem, check_status(status, 0),
                   None if calls * C.BLOCK_BYTES <= wrote else
                   f"{wrote} bytes in {calls} write calls more than on {show(setup.encode(case.alike))}, "
                   f"fewer than {C.BLOCK_BYTES} bytes a call")


def run_lines(setup, case):
    """Counts line ends in big chunks, so that millions of lines pass in seconds."""
    newline = b"\r\n" if setup.crlf else b"\n"
    proc = subprocess.Popen(setup.command(case.program), stdin=subprocess.DEVNULL,
                            stdout=subprocess.PIPE)
    try:
        fd = proc.stdout.fileno()
        to_skip = case.first - 1
        kept = b""
        deadline = time.monotonic() + 2 * TIMEOUT  # float_step's 23 million lines take longest
        while kept.count(b"\n") < len(case.lines):
            if time.monotonic() > deadline:
                return f"lines {case.first} on not read within the time limit"
            chunk = os.read(fd, 1 << 20)
            if not chunk:
                return "output ended before the lines wanted"
            if to_skip > 0:
                count = chunk.count(b"\n")
                if count < to_skip:
                    to_skip -= count
                    continue
                cut = -1
                for _ in range(to_skip):
                    cut = chunk.index(b"\n", cut + 1)
                chunk = chunk[cut + 1:]
                to_skip = 0
            kept += chunk
    finally:
        proc.kill()
        proc.wait()
    got = b"".join(line + b"\n" for line in kept.split(b"\n")[:len(case.lines)])
    expected = b"".join(setup.encode(line) + newline for line in case.lines)
    return differ(f"lines from {case.first}", expected, got)


def run_reader_gone(setup, case):
    skip = unavailable("/proc/self/io")
    if skip:
        return skip
    # Python ignores SIGPIPE; keeping that in the child makes a write to the closed pipe
    # fail instead of killing the program, as on platforms without SIGPIPE.
    with tempfile.TemporaryFile() as errors:
        proc = subprocess.Popen(setup.command(case.program), stdin=subprocess.PIPE,
                                stdout=subprocess.PIPE, stderr=errors, restore_signals=False)
        try:
            proc.stdin.write(setup.encode(case.stdin))
            proc.stdin.close()
            got = 0
            while got < case.read_bytes:
                chunk = proc.stdout.read1(65536)
                if not chunk:
                    return "output ended while it was being read"
                got += len(chunk)
            before = io_counts(proc.pid)
            proc.stdout.close()
            try:
                status, after = wait_counted(proc, TIMEOUT)
            except subprocess.TimeoutExpired:
                return f"still running {TIMEOUT} s after its reader went"
        finally:
            proc.kill()
            proc.wait()
        more = after[0] - before[0]
        return combine(check_status(status, 1), check_stderr(setup, errors),
                       None if more <= C.WRITE_SLACK else f"{more} write calls after its reader went")


RUNNERS = {
    C.Run: run_batch,
    C.Dialogue: run_dialogue,
    C.FullDisk: run_full_disk,
    C.CharDevice: run_char_device,
    C.Lines: run_lines,
    C.ReaderGone: run_reader_gone,
}


def alone(case):
    """True for a case that reads millions of lines of an endless program: it runs with
    no other case beside it, so that its deadline, a guard against a hang, stays far
    beyond the time it takes on a busy machine."""
    return isinstance(case, C.Lines)


def run_case(setup, args, case):
    """Runs one case: its problem (None if it passed, "skip: ..." if skipped) and the seconds it took."""
    started = time.monotonic()
    try:
        if (args.max_lines is not None and isinstance(case, C.Lines)
                and case.first + len(case.lines) > args.max_lines):
            problem = f"skip: reads past line {args.max_lines}"
        else:
            problem = RUNNERS[type(case)](setup, case)
    except subprocess.TimeoutExpired:
        problem = "did not end within the time limit"
    return problem, time.monotonic() - started


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--bin-dir", required=True)
    parser.add_argument("--charset", choices=["UTF-8", "CP949"], default="UTF-8")
    parser.add_argument("--newline", choices=["LF", "CRLF"], default="LF")
    parser.add_argument("--launcher", default="", help="command that runs a program, e.g. wine")
    parser.add_argument("--exe-suffix", default="")
    parser.add_argument("--program", action="append", help="run only this program's cases")
    parser.add_argument("--max-lines", type=int, default=None,
                        help="skip the cases that read past this line of an endless program "
                             "(a slower build, such as the page's trace build, would not get there in time)")
    parser.add_argument("--jobs", type=int, default=1,
                        help="how many cases run side by side; the cases that read an endless "
                             "program's lines still run one at a time, after the others")
    args = parser.parse_args()
    signal.signal(signal.SIGPIPE, signal.SIG_IGN)

    setup = Setup(args)
    selected = [case for case in C.ALL if not args.program or case.program in args.program]
    if not selected:
        print("no cases selected")
        return 1
    # With --jobs, the untimed cases run side by side first; each case's result is
    # printed in the table's order, whichever ran first.
    outcomes = {}
    if args.jobs > 1:
        with concurrent.futures.ThreadPoolExecutor(max_workers=args.jobs) as pool:
            side_by_side = {pool.submit(run_case, setup, args, case): index
                            for index, case in enumerate(selected) if not alone(case)}
            for future in concurrent.futures.as_completed(side_by_side):
                outcomes[side_by_side[future]] = future.result()
    for index, case in enumerate(selected):
        if index not in outcomes:
            outcomes[index] = run_case(setup, args, case)
    passed = failed = skipped = 0
    for index, case in enumerate(selected):
        problem, took = outcomes[index]
        label = f"{case.program}: {case.name}"
        if problem and problem.startswith("skip:"):
            skipped += 1
            print(f"SKIP {label} ({problem[5:].strip()})")
        elif problem:
            failed += 1
            print(f"FAIL {label}\n    {problem}")
        else:
            passed += 1
            print(f"ok   {label} ({took:.2f} s)")
    print(f"{passed} passed, {failed} failed, {skipped} skipped")
    return 1 if failed else SKIPPED if skipped else 0


if __name__ == "__main__":
    sys.exit(main())
