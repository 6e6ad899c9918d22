#!/usr/bin/env python3
"""Times commands against each other, interleaved: round after round, each
command once per round (the order turned by one every round), so that a
change of the machine's load during the run falls on all of them alike.

  interleave.py PLAN.json OUT.json

PLAN: {"runs": N, "warmup": W, "commands": [{"name": ..., "command": SHELL,
       "prepare": SHELL or null, "codes": [allowed exit codes, default [0]]}]}
For every command OUT gets its runs' wall-clock times, CPU times (user +
system of the command and the processes it waited for; under Wine that
leaves out the wineserver's share) and the load average (1 minute) seen
before each run, with their medians. A command that exits with another code
fails the whole run: a figure never comes from a failed command.
"""
import json
import os
import statistics
import subprocess
import sys
import time


def run_timed(command):
    start = time.perf_counter()
    child = subprocess.Popen(["/bin/bash", "-c", command], stdin=subprocess.DEVNULL)
    _, status, usage = os.wait4(child.pid, 0)
    wall = time.perf_counter() - start
    child.returncode = os.waitstatus_to_exitcode(status)
    return wall, usage.ru_utime + usage.ru_stime, child.returncode


def prepare(command):
    if command:
        subprocess.run(["/bin/bash", "-c", command], check=True, stdin=subprocess.DEVNULL)


def main():
    plan_path, out_path = sys.argv[1:3]
    with open(plan_path) as f:
        plan = json.load(f)
    commands = plan["commands"]
    results = {c["name"]: {"wall": [], "cpu": [], "load": []} for c in commands}
    for _ in range(plan.get("warmup", 0)):
        for c in commands:
            prepare(c.get("prepare"))
            run_timed(c["command"])
    for r in range(plan["runs"]):
        for i in range(len(commands)):
            c = commands[(i + r) % len(commands)]
            prepare(c.get("prepare"))
            load = os.getloadavg()[0]
            wall, cpu, code = run_timed(c["command"])
            if code not in c.get("codes", [0]):
                sys.exit("interleave: %s exited with %d: %s" % (c["name"], code, c["command"]))
            results[c["name"]]["wall"].append(wall)
            results[c["name"]]["cpu"].append(cpu)
            results[c["name"]]["load"].append(load)
    for r in results.values():
        r["median_wall"] = statistics.median(r["wall"])
        r["median_cpu"] = statistics.median(r["cpu"])
    with open(out_path, "w") as f:
        json.dump(results, f, indent=1)


if __name__ == "__main__":
    main()
