#!/usr/bin/env python3
"""Prints scripts/bench's table: every figure's median beside its
counterpart's or its floor's, wall clock and CPU time, the ratio of each and
the goal.

  summary.py RESULTS_FOLDER "LOAD BEFORE" "LOAD AFTER"

A goal is judged on the wall clock (the machine is to be quiet for a run
that counts); the CPU ratio beside it shows what the work alone costs.
"""
import json
import os
import sys

res, before, after = sys.argv[1:4]


def timed(name):
    """Whole programs (interleave.py): name -> (wall, cpu, lowest load, highest load)."""
    with open(os.path.join(res, name + ".json")) as f:
        return {k: (v["median_wall"], v["median_cpu"], min(v["load"]), max(v["load"]))
                for k, v in json.load(f).items()}


def inproc():
    """Google Benchmark's medians (with one repetition, the run itself): name -> (wall, cpu)."""
    with open(os.path.join(res, "inprocess.json")) as f:
        medians, runs = {}, {}
        for b in json.load(f)["benchmarks"]:
            if b.get("error_occurred"):
                sys.exit("benchmark %s failed: %s" % (b["run_name"], b.get("error_message")))
            median = b.get("aggregate_name") == "median"
            if not median and b.get("run_type") != "iteration":
                continue
            scale = {"ns": 1e-9, "us": 1e-6, "ms": 1e-3, "s": 1.0}[b["time_unit"]]
            name = b["run_name"].replace("/real_time", "")
            (medians if median else runs)[name] = (b["real_time"] * scale, b["cpu_time"] * scale)
        return {**runs, **medians}


tables = {n: timed(n) for n in ("copy-empty", "copy-full", "signed-empty", "signed-full", "check", "find", "startup", "wine", "wine-growth")}
gb = inproc()
empty, full, wine, growth = tables["copy-empty"], tables["copy-full"], tables["wine"], tables["wine-growth"]


def both(a, b):
    return (a[0] + b[0], a[1] + b[1])


def grows(who):
    one, ten = growth[who + ", 1k"], growth[who + ", 10k"]
    return (ten[0] / one[0], ten[1] / one[1])


# (figure, Quarnel, counterpart, its figure, goal, unit): a row without a
# figure of its own is another counterpart of the row above. Under Wine only
# the wall clock compares (WALL units): xcopy's work runs in a process that
# the timer does not wait for.
MS, TIMES, WALL_MS, WALL_TIMES = "ms", "x", "wall ms", "wall x"
rows = [
    ("/p under Wine, empty folder", wine["Quarnel.exe /p, empty"], "xcopy /E /I /Y /Q /K",
     wine["xcopy, empty"], 1.5, WALL_MS),
    ("/p under Wine, up-to-date folder", wine["Quarnel.exe /p, up to date"], "xcopy /D /E /I /Y /Q /K",
     wine["xcopy /D, up to date"], 1.5, WALL_MS),
    ("/p under Wine, 1k files in 1 folder", growth["Quarnel.exe /p, 1k"], "xcopy", growth["xcopy, 1k"], None,
     WALL_MS),
    ("/p under Wine, 10k files in 1 folder", growth["Quarnel.exe /p, 10k"], "xcopy", growth["xcopy, 10k"], None,
     WALL_MS),
    ("  its growth, 10k / 1k", grows("Quarnel.exe /p"), "xcopy's growth", grows("xcopy"), 1.0, WALL_TIMES),
    ("/p, empty folder (durable)", empty["quarnel /p"], "cp -a; sync", empty["cp -a; sync"], 1.2, MS),
    ("", None, "cp -a", empty["cp -a"], None, MS),
    ("", None, "rsync -a", empty["rsync -a"], None, MS),
    ("/p, up-to-date folder", full["quarnel /p"], "rsync -a", full["rsync -a"], 3.0, MS),
    ("signed /p, empty folder", tables["signed-empty"]["signed"], "unsigned /p", tables["signed-empty"]["unsigned"],
     1.15, MS),
    ("signed /p, up-to-date folder", tables["signed-full"]["signed"], "unsigned /p",
     tables["signed-full"]["unsigned"], 1.3, MS),
    ("discovery, 5k entries", gb["BM_Discovery/5000"], "floor", gb["BM_DiscoveryFloor/5000"], 1.3, MS),
    ("discovery, 10k entries", gb["BM_Discovery/10000"], "floor", gb["BM_DiscoveryFloor/10000"], 1.3, MS),
    ("discovery, 100k entries", gb["BM_Discovery/100000"], "floor", gb["BM_DiscoveryFloor/100000"], 1.3, MS),
    ("search alone (registry loaded), 5k", gb["BM_SearchByDisplayName"], "registry file parse",
     gb["BM_ParseRegistryFile"], None, MS),
    ("quarnel-check, 5k entries", tables["check"]["quarnel-check"], "discovery + CountFiles",
     both(gb["BM_Discovery/5000"], gb["BM_CountFiles"]), 1.5, MS),
    ("CountFiles", gb["BM_CountFiles"], "find -type f | wc -l", tables["find"]["find | wc -l"], 1.0, MS),
    ("start-up to exit, nothing to do", tables["startup"]["quarnel /p (nothing to do)"], "cp -a of an empty folder",
     tables["startup"]["cp -a (empty folder)"], 1.5, MS),
]


def shown(value, unit, cpu=False):
    if cpu and unit.startswith("wall"):
        return "-"
    return "%.1f" % (value * 1e3) if unit in (MS, WALL_MS) else "%.2f" % value


print("%-38s %9s %9s  %-24s %9s %9s %13s  %s" % ("figure", "wall", "CPU", "counterpart / floor", "wall", "CPU",
                                                 "ratio w / c", "goal"))
missed = 0
last = None
for figure, ours, other, theirs, goal, unit in rows:
    own = ours is not None
    ours = ours if own else last
    last = ours
    ratio = ours[0] / theirs[0]
    cpu = "%5.2f" % (ours[1] / theirs[1]) if theirs[1] > 0 and not unit.startswith("wall") else "    -"
    verdict = ""
    if goal is not None:
        verdict = "<= %.1f %s" % (goal, "met" if ratio <= goal else "MISSED")
        missed += ratio > goal
    print("%-38s %9s %9s  %-24s %9s %9s %6.2f / %s  %s" % (
        figure, shown(ours[0], unit) if own else "", shown(ours[1], unit, True) if own else "", other,
        shown(theirs[0], unit), shown(theirs[1], unit, True), ratio, cpu, verdict))
print("(ms; the growth row in times; under Wine the wall clock only)")
print()
with open(os.path.join(res, "memory.txt")) as f:
    for line in f:
        path, what, size, peak, ratio = line.split()
        verdict = ""
        if what == "registry":
            verdict = "<= 1.3 %s" % ("met" if float(ratio) <= 1.3 else "MISSED")
            missed += float(ratio) > 1.3
        print("memory at the peak, %-9s %-20s %6.1f MB file, %6.1f MB more %5.2f  %s" % (
            what, os.path.basename(path), int(size) / 1e6, int(peak) / 1e6, float(ratio), verdict))
print()
loads = [v[k] for t in tables.values() for v in t.values() for k in (2, 3)]
print("load average (1 minute) before the timed runs: %.1f to %.1f" % (min(loads), max(loads)))
print("load before:", before.strip())
print("load after: ", after.strip())
print("goals missed: %d" % missed)
