#!/usr/bin/env python3
"""The goal of tune on drive logs it has never seen.

    tune_goal.py [--emulator WORD]... TOOL WORKDIR TRAIN... -- TEST...

Runs `TOOL tune --minimise over --max-lag-p95 5 --max-changes 1.4x --write
FILE TRAIN...`, then replays TEST under the built-in settings and under FILE
and measures both with figures_check.py (our own implementation of the
README's definitions, itself held against the tool). For LTE and for NR the
written setting must cut the over-statement by 80 % or more, with a drop-lag
p95 of at most 5 s and at most 1.4 times the level changes.
"""
import os
import subprocess
import sys

from figures_check import check, command_of, run


def main(argv):
    command, rest = command_of(argv)
    work, rest = rest[0], rest[1:]
    split = rest.index("--")
    train, test = rest[:split], rest[split + 1:]
    written = os.path.join(work, "tuned.xml")
    os.makedirs(work, exist_ok=True)
    tune = subprocess.run(command + ["tune", "--minimise", "over", "--max-lag-p95", "5", "--max-changes", "1.4x",
                                     "--write", written, *train], capture_output=True, text=True)
    if tune.returncode != 0:
        print(tune.stdout + tune.stderr, file=sys.stderr)
        return 1
    built_in = check(command, test)
    tuned = check(command, test, ["--config", written])
    failed = False
    for rat in ("lte", "nr"):
        b, t = built_in[rat]["library"], tuned[rat]["library"]
        cut = 1 - t["over"] / b["over"]
        changes = t["changes"] / b["changes"]
        lag = 0 if t["drops"] == 0 else t["lagP95"]
        ok = cut >= 0.8 and lag is not None and lag <= 5 and changes <= 1.4
        failed = failed or not ok
        print(f"{rat}: over/h {b['over']:.1f} -> {t['over']:.1f} ({-100 * cut:+.0f} %), lag p95 {b['lagP95']} -> {lag} s, "
              f"changes/h {b['changes']:.1f} -> {t['changes']:.1f} (x{changes:.2f}) {'met' if ok else 'NOT MET'}")
    return 1 if failed else 0


if __name__ == "__main__":
    run(main)
