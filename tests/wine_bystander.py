#!/usr/bin/env python3
"""Stands for a user's own Wine program during the Windows test run: `start` leaves a
program waiting for input in a prefix of its own; `check`, after the run has stopped
its Wine server, fails unless that program is still running, then ends it."""
import argparse
import os
import signal
import subprocess
import sys
import time


def state_file(prefix):
    return prefix + ".pids"


def env_for(prefix):
    return {**os.environ, "WINEPREFIX": prefix}


def alive(pid):
    """True if pid runs and has not ended as a zombie."""
    try:
        with open(f"/proc/{pid}/stat") as stat:
            return stat.read().rsplit(")", 1)[1].split()[0] != "Z"
    except OSError:
        return False


def start(args):
    env = env_for(args.prefix)
    subprocess.run([args.wineserver, "-k"], env=env, stdout=subprocess.DEVNULL,
                   stderr=subprocess.DEVNULL)
    output = args.prefix + ".out"
    # An open pipe that never speaks keeps the program at its prompt. Wine's helpers
    # keep the streams they are given, so they get none that CTest reads.
    feeder = subprocess.Popen(["sleep", "3600"], stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                              stderr=subprocess.DEVNULL, start_new_session=True)
    with open(output, "wb") as out:
        program = subprocess.Popen(args.wine.split(";") + [args.program], stdin=feeder.stdout,
                                   stdout=out, stderr=subprocess.DEVNULL, env=env,
                                   start_new_session=True)
    feeder.stdout.close()
    with open(state_file(args.prefix), "w") as state:
        state.write(f"{program.pid} {feeder.pid}\n")
    deadline = time.monotonic() + 240  # a new prefix takes a while
    while time.monotonic() < deadline:
        if os.path.getsize(output) > 0 and alive(program.pid):
            print(f"program {program.pid} waits at its prompt in {args.prefix}")
            return 0
        if not alive(program.pid):
            break
        time.sleep(0.2)
    print("the program did not reach its prompt")
    return 1


def check(args):
    try:
        with open(state_file(args.prefix)) as state:
            program, feeder = (int(field) for field in state.read().split())
    except OSError:
        print("no program was started")
        return 1
    survived = alive(program)
    subprocess.run([args.wineserver, "-k"], env=env_for(args.prefix),
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    for pid in (program, feeder):
        try:
            os.kill(pid, signal.SIGKILL)
        except OSError:
            pass
    os.remove(state_file(args.prefix))
    print("the program in the other prefix " + ("survived the run" if survived else "was stopped"))
    return 0 if survived else 1


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--wine", required=True, help="the launcher, a CMake list")
    parser.add_argument("--wineserver", required=True)
    parser.add_argument("--prefix", required=True)
    parser.add_argument("action", choices=["start", "check"])
    parser.add_argument("program", nargs="?")
    args = parser.parse_args()
    return start(args) if args.action == "start" else check(args)


if __name__ == "__main__":
    sys.exit(main())
