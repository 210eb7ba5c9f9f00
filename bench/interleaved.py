#!/usr/bin/env python3
"""Runs commands side by side, interleaved (one run of each in turn, ROUNDS times), each under
/usr/bin/time -v, and prints per command the median wall time, the median processor time (user and
system), the median peak memory and the ratio of its median time to the first command's. A shared, noisy
machine treats all of them alike this way; the processor time says more when it is crowded.

Usage: bench/interleaved.py ROUNDS 'LABEL=COMMAND' ...   (commands run through sh, in the current folder)
"""
import statistics
import subprocess
import sys


def run(command):
    done = subprocess.run(["/usr/bin/time", "-v", "sh", "-c", command + " >/dev/null"],
                          stderr=subprocess.PIPE, text=True)
    if done.returncode != 0:
        raise SystemExit("failed (%d): %s\n%s" % (done.returncode, command, done.stderr[-2000:]))
    wall = rss = None
    cpu = 0.0
    for line in done.stderr.splitlines():
        line = line.strip()
        if line.startswith("User time") or line.startswith("System time"):
            cpu += float(line.rsplit(" ", 1)[1])
        elif line.startswith("Elapsed (wall clock) time"):
            parts = line.rsplit(" ", 1)[1].split(":")
            wall = sum(float(p) * 60 ** i for i, p in enumerate(reversed(parts)))
        elif line.startswith("Maximum resident set size"):
            rss = int(line.rsplit(" ", 1)[1]) / 1024
    return wall, cpu, rss


def main():
    rounds = int(sys.argv[1])
    commands = [arg.split("=", 1) for arg in sys.argv[2:]]
    times = {label: [] for label, _ in commands}
    cpus = {label: [] for label, _ in commands}
    memory = {label: [] for label, _ in commands}
    for _ in range(rounds):
        for label, command in commands:
            wall, cpu, rss = run(command)
            times[label].append(wall)
            cpus[label].append(cpu)
            memory[label].append(rss)
    first = statistics.median(times[commands[0][0]])
    for label, _ in commands:
        median = statistics.median(times[label])
        print("%-40s %8.3f s  %8.3f s cpu  %8.1f MB  x%.2f of the first" % (
            label, median, statistics.median(cpus[label]), statistics.median(memory[label]), median / first))


main()
