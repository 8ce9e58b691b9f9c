"""A caller on the door's standard input and output (--stdio), as BBSes that run doors on a
pseudo-terminal do: no telnet, raw mode, and nothing but the caller's bytes on standard output."""
import os
import signal
import subprocess
import sys
import time
import tty

from e2e_caller import (Caller, check, door32_sys, door_dir, end_process, ends_cleanly, node_config, on_cleanup,
                        run)

BINARY, DATA = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])


def start_stdio_call(options=("--stdio",)):
    """A door on a pseudo-terminal's slave and its caller on the master."""
    ddir = door_dir(DATA)
    node_config(ddir, "MOSSCARD STDIO NODE", "DOOR32.SYS")
    door32_sys(ddir, 0, "MOSSCARD STDIO NODE", "STDIO CALLER")
    master, slave = os.openpty()
    tty.setraw(master)
    door = subprocess.Popen([BINARY, "MCARD02.CNF"] + list(options), cwd=ddir, stdin=slave, stdout=slave,
                            stderr=subprocess.DEVNULL, start_new_session=True)
    on_cleanup(end_process, door)
    os.close(slave)
    return Caller(master, telnet=False), door


def board_move_and_clean_output(options=("--stdio",)):
    caller, door = start_stdio_call(options)
    caller.to_board()
    caller.key_changes_screen("6", "the cursor's move")
    # The sysop's screen (curses) must never draw on the caller's line.
    check(b"\x1b[?1049h" not in caller.received and b"\x1b(B" not in caller.received,
          "terminal-library output reached the caller")


def sighup_and_end_of_line():
    for how in ("SIGHUP", "hang-up"):
        caller, door = start_stdio_call()
        caller.to_board()
        if how == "SIGHUP":
            os.kill(door.pid, signal.SIGHUP)
        else:
            caller.close()
        ends_cleanly(door, time.monotonic(), how)


sys.exit(run([
    ("start-up to the board and a move on stdio, nothing else on stdout", board_move_and_clean_output),
    # DOOR32.SYS's handle 0 alone names the same line: the terminal is the caller's, not the sysop's.
    ("the same with DOOR32.SYS handle 0 and no --stdio", lambda: board_move_and_clean_output(())),
    ("SIGHUP or the line's end ends a stdio call", sighup_and_end_of_line),
]))
