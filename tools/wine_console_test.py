#!/usr/bin/env python3
"""The Windows programs on a real console: each runs under Wine in a
pseudo-terminal, whose bytes Wine's console turns into key events, so that
the keys go the whole way through the console's input buffer. Checks what
the runs leave behind (files, exit status) and a few texts of the screen;
the screen itself is Wine's drawing, not the program's bytes.
Usage: tools/wine_console_test.py <windows-build-directory> <scratch-directory>
(WINEPREFIX and WINEDEBUG as tools/windows_test.sh sets them; FELT_WINE
names the command that runs a program under Wine, by default wine)."""
import fcntl
import os
import pty
import select
import shutil
import struct
import sys
import termios
import time


def run(program, directory, keys):
    """Runs `program` in `directory` on an 80x25 console, types `keys` (pairs
    of a text to wait for, then the bytes to type), and gives the exit status
    (None when it did not end) and everything the console showed."""
    pid, fd = pty.fork()
    if pid == 0:
        os.chdir(directory)
        wine = os.environ.get("FELT_WINE", "wine")
        os.execvp(wine, [wine, program])
    fcntl.ioctl(fd, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))
    shown = b""

    def read_for(seconds, until=None):
        nonlocal shown
        end = time.time() + seconds
        while time.time() < end and not (until and until in shown):
            ready, _, _ = select.select([fd], [], [], 0.05)
            if not ready:
                continue
            try:
                data = os.read(fd, 4096)
            except OSError:
                return
            if not data:
                return
            shown += data

    for awaited, typed in keys:
        read_for(30 if awaited else 0.4, awaited or None)
        os.write(fd, typed)
    # A program still waiting for a key after this did not take them.
    end = time.time() + 15
    while time.time() < end:
        read_for(0.2)
        done, status = os.waitpid(pid, os.WNOHANG)
        if done:
            os.close(fd)
            return os.waitstatus_to_exitcode(status), shown
    os.kill(pid, 9)
    os.waitpid(pid, 0)
    os.close(fd)
    return None, shown


def main():
    build, scratch = sys.argv[1], sys.argv[2]
    failed = []

    def fresh(name):
        directory = os.path.join(scratch, name)
        shutil.rmtree(directory, ignore_errors=True)
        os.makedirs(directory)
        return directory

    edited = fresh("edited")
    status, _ = run(os.path.join(build, "feltconf.exe"), edited, [
        (b"File?", b"door.cfx"), (b"", b"\x7f"), (b"", b"g\r"),
        (b"", b"DORINFO1.DEF\r"),
        (b"", b"Velvet BBS"), (b"", b"\x1b[H"), (b"", b"\x1b[2~"), (b"", b"The \r"),
        (b"", b"Ann\r"),
        (b"", b"Smith"), (b"", b"\x1b[1;5D"), (b"", b"\x1b[1;5F"), (b"", b"Jones\r"),
        (b"", b"\r"),
        (b"", b"top.asc\r"),
        (b"", b"\x1b[A"), (b"", b"3\r")])
    expected = (b"DORINFO1.DEF\r\nThe Velvet BBS\r\nAnn\r\nJones\r\nbull.ans\r\n"
                b"top.asc\r\n3\r\n")
    names = sorted(os.listdir(edited))
    if status != 0 or names != ["DOOR.CFG"]:
        failed.append(f"edited answers: status {status}, files {names}")
    elif open(os.path.join(edited, "DOOR.CFG"), "rb").read() != expected:
        failed.append("edited answers: DOOR.CFG differs")

    broken = fresh("broken")
    status, shown = run(os.path.join(build, "feltconf.exe"), broken, [
        (b"File?", b"felt.cfg\r"), (b"", b"abc"), (b"", b"\x03"), (b"", b"\x1b[B")])
    if status != 130 or os.listdir(broken) or b"*Break*" not in shown or \
            b"Hit any key to return to system" not in shown:
        failed.append(f"Ctrl+C: status {status}, files {os.listdir(broken)}")

    # The pause after a failure ends with a cursor key as with any other.
    paused = fresh("paused")
    status, shown = run(os.path.join(build, "feltrank.exe"), paused, [
        (b"Hit any key", b"\x1b[B")])
    if status != 1 or b"Hit any key to return to system" not in shown:
        failed.append(f"pause: status {status}")

    for failure in failed:
        print("FAIL: console:", failure)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
