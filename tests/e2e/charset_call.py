"""The caller's character set found by asking his terminal: a UTF-8 terminal and a code page 437
one (each answering the cursor report as that kind does, or not at all) see the suits on a door
started without a flag; a terminal that answers ENQ with a text, as minicom does, never plays
for its caller; the cursor keys move the board's cursor."""
import os
import sys
import time

from e2e_caller import BOARD, BbsDecoder, board, check, door_dir, player_file, run, start_socket_call, start_tty_call

BINARY, DATA = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
PROBE = b"\r\x05\x1b[6n\xc3\xa9\x1b[6n\r\x1b[K"
SUIT_BYTES = b"\x03\x04\x05\x06"
UTF8_SUITS = [s.encode("utf-8") for s in "\u2665\u2666\u2663\u2660"]


def telnet_caller(encoding, reports=True):
    ddir = door_dir(DATA)
    started = time.monotonic()
    caller, node, _ = start_socket_call(BINARY, ddir, encoding=encoding, reports=reports)
    if encoding == "cp437":
        caller.decoder = BbsDecoder()  # the suits are glyphs, as an ANSI-BBS terminal shows them
    caller.to_board()
    return caller, node, ddir, time.monotonic() - started


def sees_suits(caller, what):
    cards = board(caller)
    check(len(cards) == 16, "%s: %d cards with a suit on the board:\n%s" % (what, len(cards), caller.text()))


def after_probe(caller):
    at = caller.received.find(PROBE)
    check(at >= 0, "the probe never came")
    return caller.received[at + len(PROBE):]


def utf8_terminal():
    caller, node, _, _ = telnet_caller("utf-8")
    sees_suits(caller, "a UTF-8 terminal")
    rest = after_probe(caller)
    check(not any(b in rest for b in SUIT_BYTES), "a code page 437 suit byte reached the UTF-8 caller")
    check(caller.reports == 2, "the terminal was asked for %d reports, not 2" % caller.reports)
    caller.close()
    node.wait(timeout=10)


def cp437_terminal(reports):
    def case():
        caller, node, _, took = telnet_caller("cp437", reports)
        sees_suits(caller, "a code page 437 terminal")
        rest = after_probe(caller)
        check(any(b in rest for b in SUIT_BYTES), "no code page 437 suit byte")
        check(not any(s in rest for s in UTF8_SUITS), "UTF-8 reached the code page 437 caller")
        # Nothing of the probe stays: its line was erased and the screen cleared after it.
        check("\u251c\u2310" not in caller.text(), "the probe's test characters stayed on the screen")
        if not reports:
            check(took >= 1.0, "a silent terminal was not waited for (%.2f s)" % took)
        caller.close()
        node.wait(timeout=10)
    return case


def arrows_move_the_cursor():
    caller, node, _, _ = telnet_caller("utf-8")
    for there, back in (("\x1b[C", "\x1b[D"), ("\x1bOB", "\x1bOA"), ("\x1b[D", "\x1b[C")):
        before = caller.key_changes_screen(there, "the cursor's move on %r" % there)
        caller.type(back)
        caller.wait_until(lambda c: c.text() == before, "the cursor back on %r" % back)
    caller.close()
    node.wait(timeout=10)


def deals_seen(caller):
    return caller.received.count(BOARD.encode())


def answer_back_never_plays():
    """minicom on a serial line: every club (ENQ in code page 437) is answered with
    "Minicom2.8", whose "n" is the new-game key. Over several deals the door records only the
    games the caller ended, and still reads his keys."""
    caller, door, ddir = start_tty_call(BINARY, DATA, "MINICOM CALLER", answer_back=b"Minicom2.8")
    caller.to_board()
    for deal in range(2, 6):
        caller.key_changes_screen("6", "the cursor's move on deal %d" % (deal - 1))
        caller.type("N")
        caller.wait_until(lambda c: deals_seen(c) >= deal and len(board(c)) == 16, "deal %d" % deal)
    check(caller.enqs > 4, "only %d clubs in five deals" % caller.enqs)
    # The answers to the last deal's clubs have long arrived: nothing more is dealt or recorded.
    saved = player_file(ddir)
    stamp = os.stat(os.path.join(ddir, "player.dat")).st_mtime_ns
    end = time.monotonic() + 1.5
    while time.monotonic() < end:
        caller.pump(0.05)
    check(deals_seen(caller) == 5, "%d deals for the caller's 4 new games" % deals_seen(caller))
    check(player_file(ddir) == saved and os.stat(os.path.join(ddir, "player.dat")).st_mtime_ns == stamp,
          "player.dat was written while the caller typed nothing")
    caller.type("Q")
    caller.wait_for("Thanks For Playing")
    caller.close()
    door.wait(timeout=10)


sys.exit(run([
    ("a UTF-8 terminal sees the suits with no flag", utf8_terminal),
    ("a code page 437 terminal sees the suits with no flag", cp437_terminal(True)),
    ("a terminal that does not report is code page 437", cp437_terminal(False)),
    ("the arrow keys move the card cursor", arrows_move_the_cursor),
    ("an answer-back over several deals records no game the caller did not play", answer_back_never_plays),
]))
