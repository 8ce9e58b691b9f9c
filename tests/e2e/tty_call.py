"""A caller on a serial line: the door opens a pseudo-terminal as COM1 (named through
MOSSCARD_COM1, as a sysop names a USB adapter) from a DOOR.SYS that says COM1:, and the caller's
terminal (pyte) sits on the other end."""
import os
import sys
import time

from e2e_caller import ends_cleanly, player_file, run, start_tty_call

BINARY, DATA = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])


def startup_and_move():
    caller, door, _ = start_tty_call(BINARY, DATA)
    caller.to_board()
    before = caller.key_changes_screen("6", "the cursor's move")
    caller.type("4")
    caller.wait_until(lambda c: c.text() == before, "the board as before the move")
    caller.close()
    door.wait(timeout=10)


def hang_up():
    caller, door, ddir = start_tty_call(BINARY, DATA)
    caller.to_board()
    saved = player_file(ddir)
    caller.close()  # the line drops
    took = ends_cleanly(door, time.monotonic(), "the line dropped", ddir, saved)
    print("  door ended %.3f s after the line dropped" % took)


sys.exit(run([
    ("start-up to the board and a move over a serial line", startup_and_move),
    ("the line drops mid-game", hang_up),
]))
