#!/usr/bin/env python3
"""An implementation of the drive-log figures of the README ("Drive-test logs:
what the user would have seen"), written from its text alone, held against
the tool's own figures.

    figures_check.py [--emulator WORD]... TOOL LOG...

Runs `TOOL smooth --table LOG...` for the measurements (time, slot, raw and
reported dBm, passed on or not) and `TOOL smooth --json LOG...` for the
thresholds and the tool's figures; computes every figure of every series,
per log, slot and RAT and pooled per RAT, and fails on any difference (JSON
numbers carry 6 significant digits). The levels shown and the reference
levels of the table are checked too.
"""
import json
import math
import re
import subprocess
import sys

CAP_S = 5.0
SUSTAINED_S = 5.0
SERIES = ["raw", "hysteresis", "average", "library"]
ROW = re.compile(r"^\s*(-?\d+\.\d{3})\s+(\d)" + r"\s+(\S+)" * 8 + r"\s+(yes|no|raw)\s+(\S+)\s*$")
SECTION = re.compile(r"^== (.*)$")


def level(thresholds, v):
    return sum(1 for t in thresholds if t >= v)


def median(values):
    s = sorted(values)
    n = len(s)
    return s[n // 2] if n % 2 else (s[n // 2 - 1] + s[n // 2]) / 2


def weigh(times):
    gaps = [b - a for a, b in zip(times, times[1:])]
    usable = sorted(g for g in gaps if 0 < g <= CAP_S)
    typical = usable[len(usable) // 2] if usable else 1.0
    weights = [g if g <= CAP_S else typical for g in gaps] + [typical] if times else []
    starts = [True] + [g > CAP_S for g in gaps] if times else []
    return weights, starts


def levels_of(points, thresholds):
    """points: (time s, raw or None, reported or None, passed). Per series and
    the reference, a list of levels (None for none)."""
    times = [p[0] for p in points]
    weights, starts = weigh(times)
    n = len(points)
    stretch_of = []
    s = 0
    for i in range(n):
        if starts[i]:
            s = i
        stretch_of.append(s)
    ends = [0] * n
    e = n - 1
    for i in range(n - 1, -1, -1):
        ends[i] = e
        if starts[i]:
            e = i - 1
    out = {name: [None] * n for name in SERIES + ["reference"]}
    held = None
    hyst = None
    for i, (_, raw, reported, passed) in enumerate(points):
        if passed:
            held = reported
        out["library"][i] = None if held is None else level(thresholds, held)
        if raw is None:
            hyst = None
            continue
        out["raw"][i] = level(thresholds, raw)
        if starts[i] or hyst is None:
            hyst = level(thresholds, raw)
        else:
            up = sum(1 for t in thresholds if t - raw > 2)
            down = sum(1 for t in thresholds if raw - t <= 2)
            hyst = up if up > hyst else down if down < hyst else hyst
        out["hysteresis"][i] = hyst
        lo = max(stretch_of[i], i - 4)
        window = [points[j][1] for j in range(lo, i + 1) if points[j][1] is not None]
        out["average"][i] = level(thresholds, sum(window) / len(window))
        lo, hi = max(stretch_of[i], i - 5), min(ends[i], i + 4)
        window = [points[j][1] for j in range(lo, hi + 1) if points[j][1] is not None]
        out["reference"][i] = level(thresholds, median(window))
    return out, weights, starts


def sums_of(points, thresholds):
    lv, w, starts = levels_of(points, thresholds)
    ref = lv["reference"]
    result = {}
    for name in SERIES:
        shown = lv[name]
        f = dict(measured=0.0, compared=0.0, changes=0, abs=0.0, over=0.0, under=0.0, drops=0, lags=[],
                 measurements=0, passed=0)
        for i, p in enumerate(points):
            if p[1] is not None:
                f["measured"] += w[i]
                f["measurements"] += 1
                f["passed"] += 1 if name != "library" or p[3] else 0
            if not starts[i] and shown[i] is not None and shown[i - 1] is not None and shown[i] != shown[i - 1]:
                f["changes"] += 1
            if shown[i] is None or ref[i] is None:
                continue
            f["compared"] += w[i]
            f["abs"] += abs(shown[i] - ref[i]) * w[i]
            f["over"] += max(0, shown[i] - ref[i]) * w[i]
            f["under"] += max(0, ref[i] - shown[i]) * w[i]
        raw = lv["raw"]
        for i in range(1, len(points)):
            if starts[i] or raw[i - 1] is None or raw[i] is None or raw[i] >= raw[i - 1]:
                continue
            before = raw[i - 1]
            run, lag = 0.0, None
            j = i
            while j < len(points) and not (j > i and starts[j]) and raw[j] is not None and raw[j] < before:
                if lag is None and shown[j] is not None and shown[j] < before:
                    lag = run
                run += w[j]
                j += 1
            if run < SUSTAINED_S:
                continue
            f["drops"] += 1
            if lag is not None:
                f["lags"].append(lag)
        result[name] = f
    return result, lv


def add(a, b):
    for name in SERIES:
        for k, v in b[name].items():
            a[name][k] = a[name][k] + v if k != "lags" else a[name][k] + v


def ratio(a, b):
    return a / b if b > 0 else None


def rank(lags, p):
    if not lags:
        return None
    s = sorted(lags)
    return s[max(1, -(-p * len(s) // 100)) - 1]


def figures(f):
    hours = f["measured"] / 3600
    return {
        "changes": ratio(f["changes"], hours),
        "error": ratio(f["abs"], f["compared"]),
        "over": ratio(f["over"], hours),
        "under": ratio(f["under"], hours),
        "drops": f["drops"],
        "missed": ratio(100.0 * (f["drops"] - len(f["lags"])), f["drops"]),
        "lagMedian": rank(f["lags"], 50),
        "lagP95": rank(f["lags"], 95),
        "passed": ratio(100.0 * f["passed"], f["measurements"]),
    }


def dbm(text):
    return None if text == "-" else -int(text)


def read_table(text, paths):
    """Per log path, the rows: (time, slot, [lte raw, rep, shown, ref], [nr ...], passed)."""
    logs, path = {}, None
    for line in text.splitlines():
        m = SECTION.match(line)
        if m:
            path = m.group(1) if m.group(1) in paths else None
            if path is not None:
                logs[path] = []
            continue
        m = ROW.match(line)
        if m and path is not None:
            g = m.groups()
            logs[path].append((float(g[0]), int(g[1]), g[2:6], g[6:10], g[10] != "no"))
    return logs


class Mismatch(Exception):
    pass


def same(ours, theirs, where):
    if ours is None or theirs is None:
        if ours is not None or theirs is not None:
            raise Mismatch(f"{where}: ours {ours}, the tool's {theirs}")
        return
    if not math.isclose(ours, theirs, rel_tol=2e-5, abs_tol=1e-9):
        raise Mismatch(f"{where}: ours {ours}, the tool's {theirs}")


def compare(ours, theirs, where):
    same(ours["hours"], theirs["hours"], where + " hours")
    for name in SERIES:
        mine = figures(ours[name])
        for key, value in mine.items():
            same(value, theirs["series"][name][key], f"{where} {name} {key}")


def check(command, logs, extra=()):
    """Replays `logs` with `command` (the tool, after any emulator) smooth and
    `extra` options; raises Mismatch where the tool's figures differ from ours.
    Our figures pooled per RAT: {"lte": {series: figures}, ...}."""
    smooth = lambda *more: subprocess.run(command + ["smooth", *extra, *more, *logs], capture_output=True, text=True,
                                          check=True).stdout
    doc = json.loads(smooth("--json"))
    tables = read_table(smooth("--table"), {log["path"] for log in doc["logs"]})
    pooled = {}
    for log in doc["logs"]:
        rows = tables[log["path"]]
        for stream in log["streams"]:
            slot, rat = stream["slot"], 0 if stream["rat"] == "lte" else 1
            thresholds = [-t for t in stream["thresholdsDbm"]]
            mine = [r for r in rows if r[1] == slot]
            cols = [r[2 + rat] for r in mine]
            points = [(r[0], dbm(c[0]), dbm(c[1]), r[4]) for r, c in zip(mine, cols)]
            sums, lv = sums_of(points, thresholds)
            where = f"{log['path']} slot {slot} {stream['rat']}"
            for i, c in enumerate(cols):
                for key, col in (("library", 2), ("reference", 3)):
                    table = None if c[col] == "-" else int(c[col])
                    if lv[key][i] != table:
                        raise Mismatch(f"{where} measurement {i}: our {key} level {lv[key][i]}, the table's {table}")
            sums["hours"] = sums["raw"]["measured"] / 3600
            compare(sums, stream, where)
            if stream["rat"] in pooled:
                add(pooled[stream["rat"]], sums)
                pooled[stream["rat"]]["hours"] += sums["hours"]
            else:
                pooled[stream["rat"]] = sums
    for rat, sums in pooled.items():
        compare(sums, doc["pooled"][rat], "pooled " + rat)
    return {rat: {name: figures(sums[name]) for name in SERIES} for rat, sums in pooled.items()}


def command_of(argv):
    """--emulator WORD... TOOL as a command, and the arguments after it."""
    emulator = []
    while argv and argv[0] == "--emulator":
        emulator.append(argv[1])
        argv = argv[2:]
    return emulator + [argv[0]], argv[1:]


def main(argv):
    command, logs = command_of(argv)
    pooled = check(command, logs)
    print(f"the figures of {len(logs)} logs ({', '.join(sorted(pooled))}) agree with the tool")
    return 0


def run(main_function):
    """Exits with what `main_function` returns for the command line, 1 where
    the tool's figures differ from ours."""
    try:
        sys.exit(main_function(sys.argv[1:]))
    except Mismatch as e:
        print("figures differ: " + str(e), file=sys.stderr)
        sys.exit(1)


if __name__ == "__main__":
    run(main)
