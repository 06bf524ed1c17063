#!/usr/bin/env python3
"""Prints, as JSON, each program's main case from the case table for the browser test:
the dialogue for a program that reads (its prompts and typed answers), the first plain
run for one that does not. Texts are UTF-8, as in the page."""
import json
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
import cases as C  # noqa: E402
from run_cases import to_bytes  # noqa: E402


def text(value):
    return to_bytes(value, "UTF-8").decode("utf-8")


def main():
    chosen = {}
    for case in C.ALL:
        if isinstance(case, C.Dialogue):
            chosen[case.program] = {"program": case.program, "name": case.name,
                                    "steps": [[text(p), text(a)] for p, a in case.steps],
                                    "stdout": text(case.stdout), "status": case.status}
    for case in C.ALL:
        if isinstance(case, C.Run) and case.program not in chosen and not case.stdin:
            chosen[case.program] = {"program": case.program, "name": case.name, "steps": [],
                                    "stdout": text(case.stdout), "status": case.status}
    json.dump(sorted(chosen.values(), key=lambda c: c["program"]), sys.stdout, ensure_ascii=False)


if __name__ == "__main__":
    main()
