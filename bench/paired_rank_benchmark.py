#!/usr/bin/env python3
"""Times two builds of feltrank against each other, run after run in turn
(paired, so that the machine's drift hits both alike), on the largest
player file (5,119 players, bench/rank_benchmark.py's make_demo) and on
examples/demo, in a directory on the disk that holds WORK_DIR (a flush costs
nothing on tmpfs, so measure where the bulletins really live). Reports the
median wall time of each build and of the paired differences.

Usage: bench/paired_rank_benchmark.py BEFORE_BUILD_DIR AFTER_BUILD_DIR [ROUNDS] [WORK_DIR]"""
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from rank_benchmark import make_demo  # noqa: E402

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


def wall(program, directory):
    start = time.perf_counter()
    status = subprocess.call([program, "felt.cfg"], cwd=directory, stdin=subprocess.DEVNULL,
                             stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    elapsed = time.perf_counter() - start
    if status != 0:
        sys.exit("failed: %s in %s" % (program, directory))
    return elapsed


def main():
    before = os.path.join(os.path.abspath(sys.argv[1]), "feltrank")
    after = os.path.join(os.path.abspath(sys.argv[2]), "feltrank")
    rounds = int(sys.argv[3]) if len(sys.argv) > 3 else 30
    work = os.path.abspath(sys.argv[4]) if len(sys.argv) > 4 else os.getcwd()
    with tempfile.TemporaryDirectory(dir=work) as scratch:
        cases = {}
        for name in ("5119 players", "demo"):
            directory = os.path.join(scratch, name.replace(" ", "-"))
            os.mkdir(directory)
            if name == "demo":
                for file in ("FELT.CFG", "PLAYERIN.DAT"):
                    shutil.copy(os.path.join(ROOT, "examples", "demo", file), directory)
            else:
                make_demo(directory)
            cases[name] = directory
        print("in %s (%s)" % (scratch, subprocess.run(
            ["stat", "-f", "-c", "%T", scratch], capture_output=True, text=True).stdout.strip()))
        for name, directory in cases.items():
            for program in (before, after):  # warm the caches
                wall(program, directory)
            times = {before: [], after: []}
            differences = []
            for i in range(rounds):
                order = (before, after) if i % 2 == 0 else (after, before)
                got = {program: wall(program, directory) for program in order}
                for program in order:
                    times[program].append(got[program])
                differences.append(got[after] - got[before])
            b = statistics.median(times[before]) * 1000
            a = statistics.median(times[after]) * 1000
            d = statistics.median(differences) * 1000
            print("%-12s before %7.2f ms  after %7.2f ms  paired difference %+6.2f ms (%+.1f %%), %d rounds"
                  % (name, b, a, d, 100 * d / b, rounds))


if __name__ == "__main__":
    main()
