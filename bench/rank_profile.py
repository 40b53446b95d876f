#!/usr/bin/env python3
"""What a whole feltrank run costs, in figures that a busy machine does not
disturb, next to the wall time that a sysop sees, all in one run:

- instructions, counted exactly by valgrind's callgrind, for the largest
  player file the program accepts (5,119 players) and for a one-player file
  (start-up, configuration and a one-line top ten);
- wall time as a ratio to `cat` of the same player file, the median over
  paired runs (each feltrank run next to a cat run, so load hits both);
- peak resident memory, from GNU time's verbose report.

Run by hand, not in CI. Usage: bench/rank_profile.py BUILD_DIR [PAIRS]"""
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


def make_one_player(directory):
    with open(os.path.join(directory, "PLAYERIN.DAT"), "wb") as out:
        out.write(ONE_PLAYER)
    with open(os.path.join(directory, "FELT.CFG"), "wb") as out:
        out.write(CONFIG)


def instructions(command, directory):
    """Instructions of the whole run, by callgrind (the program alone: no
    child processes)."""
    with tempfile.NamedTemporaryFile(dir=directory, suffix=".out") as out:
        result = subprocess.run(["valgrind", "--tool=callgrind", "--callgrind-out-file=" + out.name]
                                + command, cwd=directory, stdout=subprocess.DEVNULL,
                                stderr=subprocess.PIPE, text=True)
        if result.returncode != 0:
            sys.exit("callgrind failed: %s\n%s" % (command, result.stderr))
        match = re.search(r"Collected : (\d+)", result.stderr)
        return int(match.group(1))


def wall(command, directory):
    start = time.perf_counter()
    status = subprocess.call(command, cwd=directory, stdout=subprocess.DEVNULL,
                             stderr=subprocess.DEVNULL)
    if status != 0:
        sys.exit("failed: %s" % command)
    return time.perf_counter() - start


def peak_kib(command, directory):
    result = subprocess.run(["/usr/bin/time", "-v"] + command, cwd=directory,
                            stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True,
                            check=True)
    return int(re.search(r"Maximum resident set size \(kbytes\): (\d+)", result.stderr).group(1))


def main():
    for tool in ("valgrind", "/usr/bin/time"):
        if not shutil.which(tool):
            sys.exit("%s is missing: apt-get install valgrind time "
                     "(tools/packages.sh, the bench group)" % tool)
    build = os.path.abspath(sys.argv[1])
    pairs = int(sys.argv[2]) if len(sys.argv) > 2 else 50
    feltrank = [os.path.join(build, "feltrank"), "felt.cfg"]
    cat = ["cat", "PLAYERIN.DAT"]
    with tempfile.TemporaryDirectory() as large, tempfile.TemporaryDirectory() as small:
        make_demo(large)
        make_one_player(small)
        size = os.path.getsize(os.path.join(large, "PLAYERIN.DAT"))
        large_count = instructions(feltrank, large)
        small_count = instructions(feltrank, small)
        print("instructions, 5,119 players (%d bytes): %d (%.1f a byte; goal <= 2,000,000)"
              % (size, large_count, large_count / size))
        print("instructions, one player:            %d (goal <= 100,000)" % small_count)
        ratios = []
        for _ in range(pairs):
            ratios.append(wall(feltrank, large) / wall(cat, large))
        print("wall time / cat, median of %d pairs:  %.2f (goal <= 1.2)"
              % (pairs, statistics.median(ratios)))
        print("peak resident memory: feltrank %.2f MiB (goal <= 1.25), cat %.2f MiB"
              % (peak_kib(feltrank, large) / 1024, peak_kib(cat, large) / 1024))


if __name__ == "__main__":
    main()
