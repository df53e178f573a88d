"""Whole processes timed in turns, for the benchmark drivers written in Python: each side is
started and timed the same way (from the start to the end of the process, with its peak
memory from the kernel), the sides run in turns so a change of load on the machine falls on
all of them, and every figure is a median with the fastest and slowest run, every ratio the
median of the ratios of each round."""
import os
import subprocess
import sys
import time


def run(command, env=None):
    """Wall seconds, peak resident KiB and standard output of one whole process."""
    start = time.perf_counter()
    process = subprocess.Popen(command, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, env=env)
    out = process.stdout.read()
    _, status, usage = os.wait4(process.pid, 0)
    elapsed = time.perf_counter() - start
    process.stdout.close()
    if status != 0:
        sys.exit("failed: %s" % " ".join(command))
    return elapsed, usage.ru_maxrss, out.decode(errors="replace")


def in_turns(commands, runs, env=None):
    """Each command once to warm the caches, then RUNS rounds of all of them in turn; for each
    command the lists of seconds, peak KiB and outputs."""
    if runs < 5:
        sys.exit("use at least 5 runs")
    for command in commands:
        run(command, env)
    results = [([], [], []) for _ in commands]
    for _ in range(runs):
        for command, (seconds, peaks, outputs) in zip(commands, results):
            t, rss, out = run(command, env)
            seconds.append(t)
            peaks.append(rss)
            outputs.append(out)
    return results


def median(values):
    v = sorted(values)
    n = len(v)
    return v[n // 2] if n % 2 else (v[n // 2 - 1] + v[n // 2]) / 2


def spread(values, scale=1000.0, unit="ms"):
    return "%.1f %s [%.1f-%.1f]" % (median(values) * scale, unit, min(values) * scale, max(values) * scale)


def ratio(ours, theirs):
    pairs = [a / b for a, b in zip(ours, theirs)]
    return "%.2fx [%.2f-%.2f]" % (median(pairs), min(pairs), max(pairs))


def figures(text):
    """'name value...' lines as a dictionary of lists of numbers."""
    values = {}
    for line in text.splitlines():
        parts = line.split()
        if len(parts) >= 2:
            try:
                values[parts[0]] = [float(p) for p in parts[1:]]
            except ValueError:
                pass
    return values
