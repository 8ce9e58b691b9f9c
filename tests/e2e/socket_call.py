"""A telnet caller on a real socket that the node launcher hands to the door through DOOR32.SYS."""
import fcntl
import os
import random
import resource
import signal
import sys
import time

from e2e_caller import (BOARD, BbsDecoder, alive, board, check, dealt, door_dir, ends_cleanly, passing_set,
                        player_file, row_number, run, start_socket_call, tag_keys, vm_kb)

BINARY, DATA = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])


def on_board(utf8=False):
    ddir = door_dir(DATA)
    extra = os.environ.get("E2E_NODE_ARGS", "").split() + (["--utf8"] if utf8 else [])
    caller, node, pid = start_socket_call(BINARY, ddir, extra=extra, encoding="utf-8" if utf8 else "cp437")
    if not utf8:
        caller.decoder = BbsDecoder()  # the suits are glyphs, as an ANSI-BBS terminal shows them
    caller.to_board()
    return caller, node, pid, ddir


def finish(caller, node):
    caller.close()
    node.wait(timeout=10)


def move_and_back(caller, what=""):
    """A move to the right and back: the cursor moves, and the board is as it was."""
    before = caller.key_changes_screen("6", "the cursor's move" + what)
    caller.type("4")
    caller.wait_until(lambda c: c.text() == before, "the board as before the move" + what)


def startup_to_board():
    caller, node, pid, ddir = on_board()
    check("Card(s) Left To Toss" in caller.text(), "no toss count on the board")
    before = set(os.listdir(ddir))
    finish(caller, node)
    # The node's drop file never was in the door directory, and its configuration is gone.
    left = set(os.listdir(ddir))
    check(not [n for n in before | left if n.upper() == "DOOR32.SYS"], "a DOOR32.SYS in the door directory")
    check(not [n for n in left if n.startswith("MCARDNODE")], "the node's configuration was left: %r" % left)


def game_move():
    caller, node, pid, _ = on_board()
    move_and_back(caller)
    finish(caller, node)


def a_match_is_counted():
    """Tags a passing set, discards it and reads the board's counts and score: what an optimiser
    that miscounts the tagged cards would get wrong (its binary showed -3 tossed and 15 points)."""
    caller, node, pid, _ = on_board()
    dealt(caller, 0)
    for _ in range(30):
        chosen = passing_set(board(caller))
        if chosen:
            break
        before = caller.text()
        caller.type("N")  # no match on this deal: a new one, drawn whole
        caller.wait_until(lambda c: c.text() != before and len(board(c)) == 16, "a new deal")
    check(chosen, "no deal in 30 held a match")
    n = len(chosen)
    caller.type(tag_keys(chosen) + "D")
    caller.wait_for("You Have Tossed %d Card(s)" % n, "%d Card(s) Left To Toss" % (46 - n))
    points = {2: 1, 3: 2, 4: 3, 5: 10}.get(n, 15)
    check(row_number(caller, 10, "Score For This Round") == points,
          "%d cards scored %s, expected %d" % (n, row_number(caller, 10, "Score For This Round"), points))
    dealt(caller, n)
    finish(caller, node)


def telnet_commands_and_ff():
    caller, node, pid, _ = on_board()
    caller.telnet.commands.clear()
    NAWS, TTYPE = 31, 24
    caller.send_raw(bytes([255, 253, NAWS,                    # DO NAWS: the door will not
                           255, 251, TTYPE,                   # WILL TTYPE: the door does not want it
                           255, 250, TTYPE, 0]) + b"ANSI" + bytes([255, 240,  # a subnegotiation
                           255, 241, 255, 246,                # NOP, AYT
                           255, 255]))                        # a data byte 0xFF
    # The door takes its input in order: once the move after the commands has been answered,
    # the commands have been dealt with, and they changed nothing on the board.
    move_and_back(caller, " after the commands")
    check((252, NAWS) in caller.telnet.commands, "DO NAWS not refused: %r" % caller.telnet.commands)
    check((254, TTYPE) in caller.telnet.commands, "WILL TTYPE not refused: %r" % caller.telnet.commands)
    check(alive(pid), "the door died")
    finish(caller, node)


def megabyte_burst():
    caller, node, pid, _ = on_board()
    before = caller.text()
    rss = vm_kb(pid, "VmRSS")
    # Keys the board ignores, with CR NUL and CR LF pairs and telnet-escaped 0xFF among them.
    rng = random.Random(6)
    burst = bytearray()
    while len(burst) < 1 << 20:
        burst += rng.choice([b"x", b"~", b"\xff", b"\r\x00", b"\r\n", b"zzzz"])
    start = time.monotonic()
    caller.type(bytes(burst))
    caller.type("6")
    caller.wait_until(lambda c: c.text() != before, "the move after the burst", seconds=60)
    check(alive(pid), "the door died in the burst")
    grown = vm_kb(pid, "VmRSS") - rss
    check(grown < 1024, "memory grew by %d kB in the burst" % grown)
    print("  burst of %d bytes answered after %.2f s, memory +%d kB" % (len(burst), time.monotonic() - start,
                                                                        grown))
    finish(caller, node)


def compression_start_is_refused():
    # A compression start with a zlib stream that would inflate to 3,000 bytes, sent before the
    # log-on and again at the board: the door inflates nothing and plays on.
    attack = bytes.fromhex("fffa56fff078daedc13101000000c2a0da8b6f0d0fa000008077036ce47e8c")
    ddir = door_dir(DATA)
    caller, node, pid = start_socket_call(BINARY, ddir)
    caller.send_raw(attack * 100)
    # With compression refused, the stream's bytes are keys: they answer the start-up's
    # questions (none of them is Q or a move) and leave the caller at the board.
    caller.wait_for(BOARD)
    caller.send_raw(attack * 100)
    move_and_back(caller, " after the attack")
    check(alive(pid), "the door died")
    finish(caller, node)


def hang_up_mid_game():
    caller, node, pid, ddir = on_board()
    caller.key_changes_screen("6", "the cursor's move")
    saved = player_file(ddir)
    caller.close()
    took = ends_cleanly(node, time.monotonic(), "the caller hung up", ddir, saved)
    check(not alive(pid), "the door is still running")
    after = player_file(ddir)
    check(after is None or len(after) % 74 == 0, "player.dat is not whole records")
    print("  door ended %.3f s after the hang-up" % took)


def sigterm_ends_the_call():
    caller, node, pid, ddir = on_board()
    os.kill(pid, signal.SIGTERM)
    ends_cleanly(node, time.monotonic(), "SIGTERM")
    caller.wait_hang_up()


def holds_open(pid, path, seconds=10):
    """True once the process has `path` open (it is then waiting for the lock on it)."""
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        fds = "/proc/%d/fd" % pid
        try:
            if any(os.path.realpath(os.path.join(fds, fd)) == path for fd in os.listdir(fds)):
                return True
        except OSError:
            return False
        time.sleep(0.02)
    return False


def waiting_on_a_lock(end, how):
    """A node that waits for player.dat, which another process (this test) holds locked, ends
    within 2 s of `end`: the wait is the door's own, not the kernel's."""
    ddir = door_dir(DATA)
    player = os.path.realpath(os.path.join(ddir, "player.dat"))
    with open(player, "ab") as held:
        fcntl.lockf(held, fcntl.LOCK_EX)
        caller, node, pid = start_socket_call(BINARY, ddir)
        check(holds_open(pid, player), "the door never opened player.dat")
        check(node.poll() is None, "the door ended while the lock was held")
        end(caller, pid)
        took = ends_cleanly(node, time.monotonic(), how + " during a wait for the lock")
    print("  door ended %.3f s after %s" % (took, how))


def sigterm_ends_a_lock_wait():
    waiting_on_a_lock(lambda caller, pid: os.kill(pid, signal.SIGTERM), "SIGTERM")


def hang_up_ends_a_lock_wait():
    waiting_on_a_lock(lambda caller, pid: caller.close(), "the hang-up")


def file_size_limit_is_a_failed_write():
    """A file-size limit (SIGXFSZ) reached while player.dat grows: the designed failed-write
    error (61), not a door killed mid-record; the signal sent by hand changes nothing either."""
    ddir = door_dir(DATA)
    # Players enough that player.dat outgrows every screen the door writes to its screen file:
    # the one write that meets the limit is the new caller's record, at the limit itself.
    others = b"".join(("PLAYER %d" % i).encode().ljust(30) * 2 + b"12-12-2026" + bytes(4) for i in range(60))
    with open(os.path.join(ddir, "player.dat"), "wb") as f:
        f.write(others)
    caller, node, pid = start_socket_call(BINARY, ddir)
    caller.decoder = BbsDecoder()
    resource.prlimit(pid, resource.RLIMIT_FSIZE, (len(others), len(others)))
    caller.to_board()
    os.kill(pid, signal.SIGXFSZ)
    time.sleep(0.2)
    check(alive(pid), "SIGXFSZ sent by hand ended the door")
    caller.type("N")  # the first game is recorded: the record is appended
    caller.wait_for("Error # =  61")
    code = node.wait(timeout=15)
    check(code == 0, "the node ended with %d" % code)
    check(player_file(ddir) == others, "player.dat changed")


def utf8_caller():
    caller, node, pid, _ = on_board(utf8=True)
    t = caller.text()
    check("\u2590" in t, "no half-block divider (0xDE) in UTF-8 on the board:\n" + t)
    check(b"\xde" not in caller.received, "a raw code page 437 byte reached the UTF-8 caller")
    move_and_back(caller, " for a UTF-8 caller")
    finish(caller, node)


sys.exit(run([
    ("start-up to the board over a telnet socket", startup_to_board),
    ("a game move", game_move),
    ("a match tossed: the counts and the score", a_match_is_counted),
    ("telnet IAC commands and a 0xFF byte", telnet_commands_and_ff),
    ("a 1 MB burst of input", megabyte_burst),
    ("a telnet compression start inflates nothing", compression_start_is_refused),
    ("the caller hangs up mid-game", hang_up_mid_game),
    ("SIGTERM ends the call like a lost carrier", sigterm_ends_the_call),
    ("a UTF-8 caller sees the glyphs in UTF-8", utf8_caller),
    ("SIGTERM ends a wait for a locked player file", sigterm_ends_a_lock_wait),
    ("a hang-up ends a wait for a locked player file", hang_up_ends_a_lock_wait),
    ("a file-size limit reached is a failed write, not a killed door", file_size_limit_is_a_failed_write),
]))
