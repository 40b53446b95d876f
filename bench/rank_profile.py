#!/usr/bin/env python3
"""What a whole feltrank run costs, in figures that a busy machine does not
disturb, next to the wall time that a sysop sees, all in one run:

- instructions, counted exactly by valgrind's callgrind, for the largest
  player file the program accepts (5,119 players) and for a one-player file
  (start-up, configuration and a one-line top ten);
- wall time as a ratio to `cat` of the same player file, the median over
  rounds in which every program runs once (so load hits all alike);
- peak resident memory, from GNU time's verbose report, the median of
  several runs.

With --against, a second build (the tree before a change) is measured in
the same run, its wall-time runs interleaved with the first's, and the
change is printed as ratios. The player files live in a directory made
under --dir, by default /dev/shm (memory), so that the disk's flushes do
not hide the program's own time; give a directory on the disk to see what
the flushes add.

Run by hand, not in CI. Needs valgrind and GNU time (tools/packages.sh,
the bench group).
Usage: bench/rank_profile.py BUILD_DIR [--against BASE_BUILD_DIR] [--pairs N] [--dir DIR]"""
import argparse
import os
import re
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from rank_benchmark import make_demo  # noqa: E402  the same 5,119-player file

CONFIG = b"\r\n\r\n\r\n\r\nbull.ans\r\nbull.asc\r\n2\r\n"
ONE_PLAYER = b' 1 \r\n12-12-2026\r\n 1 \r\n"","The House","12-12-2026",1000\r\n'

# The goals for the default static Release build.
GOAL_LARGE = 2_000_000
GOAL_SMALL = 100_000
GOAL_MEMORY_MIB = 1.25
GOAL_WALL = 1.0


def make_one_player(directory):
    with open(os.path.join(directory, "PLAYERIN.DAT"), "wb") as out:
        out.write(ONE_PLAYER)
    with open(os.path.join(directory, "FELT.CFG"), "wb") as out:
        out.write(CONFIG)


def instructions(command, directory):
    """Instructions of the whole run, by callgrind (the program alone: no
    child processes). Callgrind's own file goes elsewhere: an extra entry in
    the door directory would change what the program's lookups read."""
    with tempfile.TemporaryDirectory() as scratch:
        out = os.path.join(scratch, "callgrind.out")
        result = subprocess.run(["valgrind", "--tool=callgrind", "--callgrind-out-file=" + out]
                                + command, cwd=directory, stdout=subprocess.DEVNULL,
                                stderr=subprocess.PIPE, text=True)
        if result.returncode != 0:
            sys.exit("callgrind failed: %s\n%s" % (command, result.stderr))
        return int(re.search(r"Collected : (\d+)", result.stderr).group(1))


def wall(command, directory):
    start = time.perf_counter()
    status = subprocess.call(command, cwd=directory, stdout=subprocess.DEVNULL,
                             stderr=subprocess.DEVNULL)
    if status != 0:
        sys.exit("failed: %s" % command)
    return time.perf_counter() - start


def peak_kib(command, directory, runs=9):
    """The median of several runs' peaks: which pages a run touches varies a
    little from run to run (where the stack and the heap land)."""
    peaks = []
    for _ in range(runs):
        result = subprocess.run(["/usr/bin/time", "-v"] + command, cwd=directory,
                                stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True,
                                check=True)
        peaks.append(int(re.search(r"Maximum resident set size \(kbytes\): (\d+)",
                                   result.stderr).group(1)))
    return statistics.median(peaks)


def measure(builds, large, small, pairs):
    """Per build: instructions on both files, peak memory, and the median of
    its wall time over cat's, the runs of every build and of cat taking
    turns."""
    cat = ["cat", "PLAYERIN.DAT"]
    commands = {name: [os.path.join(path, "feltrank"), "felt.cfg"] for name, path in builds}
    figures = {}
    for name, command in commands.items():
        figures[name] = {
            "large": instructions(command, large),
            "small": instructions(command, small),
            "memory": peak_kib(command, large) / 1024,
            "ratios": [],
        }
    for _ in range(pairs):
        cat_time = wall(cat, large)
        for name, command in commands.items():
            figures[name]["ratios"].append(wall(command, large) / cat_time)
    for values in figures.values():
        values["wall"] = statistics.median(values["ratios"])
    return figures, peak_kib(cat, large) / 1024


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("build", help="the build directory whose feltrank is measured")
    parser.add_argument("--against", help="a second build directory, measured beside it")
    parser.add_argument("--pairs", type=int, default=50, help="wall-time rounds (default 50)")
    parser.add_argument("--dir", default="/dev/shm",
                        help="where the player files are made (default /dev/shm)")
    arguments = parser.parse_args()
    for tool in ("valgrind", "/usr/bin/time"):
        if not shutil.which(tool):
            sys.exit("%s is missing: apt-get install valgrind time "
                     "(tools/packages.sh, the bench group)" % tool)
    builds = [("this build", os.path.abspath(arguments.build))]
    if arguments.against:
        builds.append(("against", os.path.abspath(arguments.against)))
    with tempfile.TemporaryDirectory(dir=arguments.dir) as large, \
            tempfile.TemporaryDirectory(dir=arguments.dir) as small:
        make_demo(large)
        make_one_player(small)
        size = os.path.getsize(os.path.join(large, "PLAYERIN.DAT"))
        figures, cat_memory = measure(builds, large, small, arguments.pairs)
    print("files in %s; 5,119 players: %d bytes; %d wall-time rounds"
          % (arguments.dir, size, arguments.pairs))
    for name, path in builds:
        values = figures[name]
        print("%s (%s):" % (name, path))
        print("  instructions, 5,119 players: %9d (%.1f a byte; goal <= %d)"
              % (values["large"], values["large"] / size, GOAL_LARGE))
        print("  instructions, one player:    %9d (goal <= %d)" % (values["small"], GOAL_SMALL))
        print("  wall time / cat, median:     %9.2f (goal <= %.1f)" % (values["wall"], GOAL_WALL))
        print("  peak resident memory:        %9.2f MiB (goal <= %.2f; cat %.2f MiB)"
              % (values["memory"], GOAL_MEMORY_MIB, cat_memory))
    if arguments.against:
        new, old = figures["this build"], figures["against"]
        print("this build / against: instructions %.3f (5,119 players), %.3f (one player); "
              "wall time %.3f; peak memory %.3f"
              % (new["large"] / old["large"], new["small"] / old["small"],
                 new["wall"] / old["wall"], new["memory"] / old["memory"]))


if __name__ == "__main__":
    main()
