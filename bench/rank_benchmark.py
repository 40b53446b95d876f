#!/usr/bin/env python3
"""Times feltrank end to end on the largest player file it accepts (5,119
players) against the pipeline a sysop would otherwise write for the same top
ten (awk, a stable numeric sort, head) and against cat of the same file as
the floor, all in one run, and reports ratios and feltrank's peak memory.

Usage: bench/rank_benchmark.py BUILD_DIR [ROUNDS]"""
import os
import random
import statistics
import subprocess
import sys
import tempfile
import time

PLAYERS = 5119
FIRST = ["Lucky", "Card Shark", "Big Stack", "Blackjack", "Stand Pat", "Double Down",
         "Split-Em", "Hit-Me", "Vegas", "Insurance", "Ace", "High Roller"]
LAST = ["Lou", "Carla", "Betty", "Bob", "Patty", "Dee", "Sam", "Harry", "Vic", "Ida"]


def make_demo(directory):
    rng = random.Random(2026)
    lines = [" 1 ", "12-12-2026", " %d " % PLAYERS]
    for i in range(PLAYERS):
        name = "%s %s %d" % (rng.choice(FIRST), rng.choice(LAST), i)
        score = rng.choice([str(rng.randint(-500, 250000)), "%.1f" % rng.uniform(0, 99999)])
        lines.append('"%d","%s","%02d-%02d-2026",%s' % (i, name, rng.randint(1, 12), rng.randint(1, 28), score))
    with open(os.path.join(directory, "PLAYERIN.DAT"), "wb") as out:
        out.write(("\r\n".join(lines) + "\r\n").encode())
    with open(os.path.join(directory, "FELT.CFG"), "wb") as out:
        out.write(b"\r\n\r\n\r\n\r\nbull.ans\r\nbull.asc\r\n2\r\n")


def run(command, directory):
    """Wall time of one run in seconds."""
    start = time.perf_counter()
    status = subprocess.call(command, cwd=directory, shell=isinstance(command, str),
                             stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    elapsed = time.perf_counter() - start
    if status != 0:
        sys.exit("failed: %s" % command)
    return elapsed


def peak_memory_kib(command, directory):
    """Peak resident memory of one run, measured by GNU time: a child of
    this script would inherit the script's own high-water mark."""
    result = subprocess.run(["/usr/bin/time", "-f", "%M"] + command, cwd=directory,
                            stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, check=True)
    return int(result.stderr.split()[-1])


def main():
    build = os.path.abspath(sys.argv[1])
    rounds = int(sys.argv[2]) if len(sys.argv) > 2 else 30
    with tempfile.TemporaryDirectory() as directory:
        make_demo(directory)
        commands = {
            "feltrank": [os.path.join(build, "feltrank"), "felt.cfg"],
            "pipeline": "tail -n +4 PLAYERIN.DAT | tr -d '\\r' | "
                        "awk -F, '{print $4 \"\\t\" $2}' | sort -s -t \"$(printf '\\t')\" -k1,1gr | "
                        "head -n 10 > top.txt",
            "cat": ["cat", "PLAYERIN.DAT"],  # stdout goes to /dev/null
        }
        times = {name: [] for name in commands}
        for _ in range(rounds):  # interleaved, so load on the machine hits all alike
            for name, command in commands.items():
                # As in a nightly job, last run's bulletins are on the disk
                # already; truncating files whose blocks the file system has
                # not placed yet costs it milliseconds, which only a tight
                # loop of runs would see.
                os.sync()
                times[name].append(run(command, directory))
        peak = peak_memory_kib(commands["feltrank"], directory)
        median = {name: statistics.median(values) for name, values in times.items()}
        for name, value in median.items():
            print("%-9s median %.2f ms" % (name, value * 1000))
        print("feltrank / pipeline = %.2f (goal <= 0.5)" % (median["feltrank"] / median["pipeline"]))
        print("feltrank / cat      = %.2f (goal <= 2)" % (median["feltrank"] / median["cat"]))
        print("feltrank peak memory %.1f MiB (goal <= 6)" % (peak / 1024))


if __name__ == "__main__":
    main()
