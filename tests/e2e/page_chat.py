"""A remote caller pages the sysop and they chat.

The door runs in a real terminal (tmux) as a node started from the sysop's console, the caller on a
socket handed over by DOOR32.SYS (pyte). The caller presses P; the sysop sees the page on the local
screen and answers with Ctrl-F10; both type; the caller's Esc ends the chat and the same board comes
back; Q ends the door with exit status 0."""
import os
import sys
import time

from both_screens import BbsDecoder, Pane, connect
from e2e_caller import BOARD, Caller, check, run


def wait_for_pane(pane, text, seconds=10):
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        if any(text in r for r in pane.rows()):
            return True
        time.sleep(0.1)
    return False


def board_rows(caller):
    return [r.rstrip() for r in caller.screen.display[:23]]


def page_and_chat():
    pane = Pane(BINARY, DATA, term="tmux-256color")
    try:
        sock = connect(pane.port)
        caller = Caller(sock.fileno(), telnet=True)
        caller.decoder = BbsDecoder()
        check(caller.to_board(), "the board never showed; the caller saw:\n" + caller.text())
        caller.type("t")  # a tag on slot 1, where the cursor is and comes back to
        caller.quiet()
        before = board_rows(caller)

        caller.type("p")
        check(caller.wait_for("Paging Sysop ."), "no page; the caller saw:\n" + caller.text())
        check(wait_for_pane(pane, "Sysop, Press [Ctrl F10] To Answer Page"),
              "no notice for the sysop:\n" + "\n".join(pane.rows()))
        check("Answer Page" not in caller.text(), "the sysop's notice reached the caller")

        pane.tmux("send-keys", "C-F10")
        check(caller.wait_for("Hi, This is Sysop"), "the chat did not open:\n" + caller.text())
        pane.tmux("send-keys", "-l", "Hello from the sysop")
        check(caller.wait_for("Hello from the sysop"), "the sysop's text:\n" + caller.text())
        caller.type("\rHi from the caller")
        check(wait_for_pane(pane, "Hi from the caller"), "the caller's text:\n" + "\n".join(pane.rows()))
        check(caller.wait_for("Hi from the caller"), "the caller's echo:\n" + caller.text())

        caller.type("\x1b")
        end = time.monotonic() + 10
        while board_rows(caller) != before and time.monotonic() < end:
            caller.pump(0.1)
        after = board_rows(caller)
        diff = [i + 1 for i in range(23) if after[i] != before[i]]
        check(not diff, "rows %s differ from the board before the page:\nbefore:\n%s\nafter:\n%s" % (
            diff, "\n".join(before), "\n".join(after)))

        caller.type("q")
        check(wait_for_pane(pane, "EXIT=0"), "the door did not end with 0:\n" + "\n".join(pane.rows()))
        sock.close()
    finally:
        pane.close()


if __name__ == "__main__":
    BINARY, DATA = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    sys.exit(run([("a caller pages, the sysop answers, both chat, the board returns", page_and_chat)]))
