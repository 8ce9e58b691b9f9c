"""A caller on a serial line: the door opens a pseudo-terminal as COM1 (named through
MOSSCARD_COM1, as a sysop names a USB adapter) from a DOOR.SYS that says COM1:, and the caller's
terminal (pyte) sits on the other end."""
import os
import subprocess
import sys
import time
import tty

from e2e_caller import Caller, check, door_dir, end_process, on_cleanup, run

BINARY, DATA = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])


def write_drop_files(ddir):
    cfg = [ddir, "MOSSCARD TTY NODE", "0", "0", "STANDARD", "0", "0", "0", "Sysop", "DOOR.SYS",
           "0", "0", "60", "99"]
    with open(os.path.join(ddir, "MCARD02.CNF"), "w", newline="") as f:
        f.write("".join(line + "\r\n" for line in cfg))
    drop = ["COM1:", "38400", "8", "1", "38400", "Y", "Y", "Y", "Y", "SERIAL CALLER", "MOSS SIDE",
            "555-000-0000", "555-000-0001", "SECRET", "10", "5", "12/11/26", "3600", "60", "GR", "23",
            "N", "", "", "01/01/27", "", "", "0", "0", "", "", "", "", "", "Sysop"]
    drop += [""] * (52 - len(drop))
    with open(os.path.join(ddir, "DOOR.SYS"), "w", newline="") as f:
        f.write("".join(line + "\r\n" for line in drop))


def start_tty_call():
    ddir = door_dir(DATA)
    write_drop_files(ddir)
    master, slave = os.openpty()
    tty.setraw(master)
    env = dict(os.environ, MOSSCARD_COM1=os.ttyname(slave))
    door = subprocess.Popen([BINARY, "MCARD02.CNF"], cwd=ddir, env=env, stdin=subprocess.DEVNULL,
                            stdout=subprocess.DEVNULL, start_new_session=True)
    on_cleanup(end_process, door)
    caller = Caller(master, telnet=False)
    caller.wait_until(lambda c: c.received, "the door's first byte")
    os.close(slave)  # the door holds the line now (it has written on it)
    return caller, door, ddir


def startup_and_move():
    caller, door, _ = start_tty_call()
    caller.to_board()
    before = caller.key_changes_screen("6", "the cursor's move")
    caller.type("4")
    caller.wait_until(lambda c: c.text() == before, "the board as before the move")
    caller.close()
    door.wait(timeout=10)


def hang_up():
    caller, door, ddir = start_tty_call()
    caller.to_board()
    player = os.path.join(ddir, "player.dat")
    saved = open(player, "rb").read() if os.path.exists(player) else None
    caller.close()  # the line drops
    start = time.monotonic()
    code = door.wait(timeout=10)
    took = time.monotonic() - start
    check(code == 0, "the door exited with %d" % code)
    check(took < 2.0, "the door took %.2f s to notice the hang-up" % took)
    after = open(player, "rb").read() if os.path.exists(player) else None
    check(after == saved, "player.dat changed when the line dropped")
    print("  door ended %.3f s after the line dropped" % took)


sys.exit(run([
    ("start-up to the board and a move over a serial line", startup_and_move),
    ("the line drops mid-game", hang_up),
]))
