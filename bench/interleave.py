#!/usr/bin/env python3
"""Runs commands in turn, one run of each per round, and prints each one's wall times in
milliseconds as "median min max", one line per command in the order given.

    interleave.py RUNS 'command one' 'command two' ...

Interleaving spreads the machine's noise over all commands alike."""
import shlex
import statistics
import subprocess
import sys
import time


def main():
    runs = int(sys.argv[1])
    commands = [shlex.split(c) for c in sys.argv[2:]]
    times = [[] for _ in commands]
    for _ in range(runs):
        for i, command in enumerate(commands):
            start = time.perf_counter()
            subprocess.run(command, check=True, stdin=subprocess.DEVNULL,
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            times[i].append((time.perf_counter() - start) * 1000)
    for t in times:
        print("%.1f %.1f %.1f" % (statistics.median(t), min(t), max(t)))


if __name__ == "__main__":
    main()
