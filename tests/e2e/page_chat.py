"""A remote caller pages the sysop and they chat.

The door runs in a real terminal (tmux) as a node started from the sysop's console, the caller on a
socket handed over by DOOR32.SYS (pyte). The caller presses P; the sysop sees the page on the local
screen and answers with Ctrl-F10; both type; the caller's Ctrl-X followed by more text in one burst
does not end the chat; the caller's Esc ends it and the same board comes back; Q ends the door with
exit status 0."""
import os
import sys

from both_screens import Pane, call
from e2e_caller import check, run
from tmux_pane import board_rows


def page_and_chat():
    pane = Pane(BINARY, DATA, term="tmux-256color")
    caller = call(pane)
    caller.to_board()
    caller.key_changes_screen("t", "the tag on slot 1")  # where the cursor is and comes back to
    before = board_rows(caller)

    caller.type("p")
    caller.wait_for("Paging Sysop .")
    pane.wait_for("Sysop, Press [Ctrl F10] To Answer Page")
    check("Answer Page" not in caller.text(), "the sysop's notice reached the caller")

    pane.keys("C-F10")
    caller.wait_for("Hi, This is Sysop")
    pane.keys("-l", "Hello from the sysop")
    caller.wait_for("Hello from the sysop")
    caller.type("\rHi from the caller")
    pane.wait_for("Hi from the caller")
    caller.wait_for("Hi from the caller")

    # Ctrl-X and q in one burst: the chat goes on (its last key is q), and q is text, not a quit.
    caller.type("\x18q")
    caller.type(" and on")
    pane.wait_for("Hi from the callerq and on")
    caller.wait_for("Hi from the callerq and on")

    caller.type("\x1b")
    caller.wait_until(lambda c: board_rows(c) == before, "the board as it was before the page")

    caller.type("q")
    check(pane.exit_status() == 0, "the door did not end with 0")


if __name__ == "__main__":
    BINARY, DATA = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    sys.exit(run([("a caller pages, the sysop answers, both chat, the board returns", page_and_chat)]))
