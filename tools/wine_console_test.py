#!/usr/bin/env python3
"""The Windows programs on a real console: each runs under Wine in a
pseudo-terminal, whose bytes Wine's console turns into key events, so that
the keys go the whole way through the console's input buffer. Checks what
the runs leave behind (files, exit status) and a few texts of the screen;
the screen itself is Wine's drawing, not the program's bytes. The screen
tests read feltconf's dialogue back from the console's own screen buffer
(felt_console_screen_probe.exe types the keys and reads the buffer after
each step), not from the terminal around it.
Usage: tools/wine_console_test.py <windows-build-directory> <scratch-directory>
   or: tools/wine_console_test.py --job <door-directory>
(the nightly job script felt-bulletins.cmd there, on a console; its exit
status, or None)
(WINEPREFIX and WINEDEBUG as tools/windows_test.sh sets them; FELT_WINE
names the command that runs a program under Wine, by default wine)."""
import difflib
import fcntl
import os
import pty
import select
import shutil
import struct
import sys
import termios
import time


def run(program, directory, keys, arguments=(), rows=25, columns=80, limit=None):
    """Runs `program` with `arguments` in `directory` on a console of `rows`
    by `columns`, types `keys` (pairs of a text to wait for, then the bytes
    to type), and gives the exit status (None when it did not end within
    `limit` seconds after the last key) and everything the console
    showed."""
    pid, fd = pty.fork()
    if pid == 0:
        os.chdir(directory)
        wine = os.environ.get("FELT_WINE", "wine")
        os.execvp(wine, [wine, program, *arguments])
    fcntl.ioctl(fd, termios.TIOCSWINSZ, struct.pack("HHHH", rows, columns, 0, 0))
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
    end = time.time() + (limit or (15 if keys else 120))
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


def screens(build, directory, steps, rows, columns):
    """The screens of feltconf's dialogue on a console of `rows` by
    `columns` as its screen buffer holds them: before the first of `steps`
    (lines of keys, as felt_console_screen_probe.exe takes them) and after
    each, in the probe's form."""
    with open(os.path.join(directory, "steps.txt"), "w", encoding="utf-8") as f:
        f.write("".join(step + "\n" for step in steps))
    status, _ = run(os.path.join(build, "felt_console_screen_probe.exe"), directory, [],
                    ["screens.txt", "steps.txt", os.path.join(build, "feltconf.exe")],
                    rows, columns)
    try:
        with open(os.path.join(directory, "screens.txt"), encoding="utf-8") as f:
            shown = f.read()
    except OSError:
        shown = ""
    # The last line says whether the dialogue ended; these stop midway.
    return status, shown.rsplit("running\n", 1)[0]


def compare_screens(name, shown, expected, failed):
    if shown != expected:
        diff = difflib.unified_diff(expected.splitlines(), shown.splitlines(), "expected",
                                    "screen buffer", lineterm="")
        failed.append(f"screen, {name}:\n" + "\n".join(diff))


def screen_tests(build, fresh, failed):
    """Typing, backspace and a line longer than the window, on the console's
    own screen: each screen as a terminal would show it."""
    _, shown = screens(build, fresh("screen-typing"), ["a", "bc", "{bs}", "{enter}"], 25, 80)
    compare_screens("typing and backspace", shown, """== start
cursor 0,19
Name of CFG. File?
== step 1: a
cursor 0,20
Name of CFG. File? a
== step 2: bc
cursor 0,22
Name of CFG. File? abc
== step 3: {bs}
cursor 0,21
Name of CFG. File? ab
== step 4: {enter}
cursor 1,34
Name of CFG. File? ab
Enter DROPFILE path and filename?
""", failed)

    # From where a shell's prompt left the cursor, on a console of 40 by
    # 5: a line that fills its row exactly, runs on to the next row and is
    # taken back across it; a long answer that scrolls the console.
    digits = "0123456789" * 5
    letters = "abcdefghij" * 4 + "klmno"
    _, shown = screens(build, fresh("screen-long"), [
        "{shown}$ felt ", "abcdefghijklmn", "opq", "{bs}" * 4, "{enter}", digits, "{enter}",
        letters, "{bs}" * 16, "{home}"], 5, 40)
    compare_screens("a line longer than the window", shown, f"""== start
cursor 0,26
$ felt Name of CFG. File?
== step 1: abcdefghijklmn
cursor 1,0
$ felt Name of CFG. File? abcdefghijklmn

== step 2: opq
cursor 1,3
$ felt Name of CFG. File? abcdefghijklmn
opq
== step 3: {"{bs}" * 4}
cursor 0,39
$ felt Name of CFG. File? abcdefghijklm
== step 4: {{enter}}
cursor 1,34
$ felt Name of CFG. File? abcdefghijklm
Enter DROPFILE path and filename?
== step 5: {digits}
cursor 3,4
$ felt Name of CFG. File? abcdefghijklm
Enter DROPFILE path and filename? 012345
6789012345678901234567890123456789012345
6789
== step 6: {{enter}}
cursor 4,10
$ felt Name of CFG. File? abcdefghijklm
Enter DROPFILE path and filename? 012345
6789012345678901234567890123456789012345
6789
BBS Name?
== step 7: {letters}
cursor 4,15
Enter DROPFILE path and filename? 012345
6789012345678901234567890123456789012345
6789
BBS Name? abcdefghijabcdefghijabcdefghij
abcdefghijklmno
== step 8: {"{bs}" * 16}
cursor 3,39
Enter DROPFILE path and filename? 012345
6789012345678901234567890123456789012345
6789
BBS Name? abcdefghijabcdefghijabcdefghi
== step 9: {{home}}
cursor 3,10
Enter DROPFILE path and filename? 012345
6789012345678901234567890123456789012345
6789
BBS Name? abcdefghijabcdefghijabcdefghi
""", failed)


def main():
    if sys.argv[1] == "--job":
        # The nightly job script with its standard input on the console: its
        # exit status, or None when it still ran after 60 seconds.
        status, _ = run("cmd", sys.argv[2], [], ["/c", "felt-bulletins.cmd"], limit=60)
        print(status)
        return 0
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

    screen_tests(build, fresh, failed)

    for failure in failed:
        print("FAIL: console:", failure)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
