"""A telnet caller on a real socket that the node launcher hands to the door through DOOR32.SYS."""
import os
import random
import signal
import sys
import time

from e2e_caller import BOARD, alive, check, door_dir, run, start_socket_call, vm_kb

BINARY, DATA = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])


def on_board(utf8=False):
    ddir = door_dir(DATA)
    extra = os.environ.get("E2E_NODE_ARGS", "").split() + (["--utf8"] if utf8 else [])
    caller, node, pid = start_socket_call(BINARY, ddir, extra=extra, encoding="utf-8" if utf8 else "cp437")
    check(caller.to_board(), "the board never showed; the caller saw:\n" + caller.text())
    return caller, node, pid, ddir


def finish(caller, node, pid):
    caller.sock.close()
    node.wait(timeout=10)


def startup_to_board():
    caller, node, pid, _ = on_board()
    check("Card(s) Left To Toss" in caller.text(), "no toss count on the board")
    finish(caller, node, pid)


def game_move():
    caller, node, pid, _ = on_board()
    before = caller.text()
    caller.type("6")
    caller.quiet()
    moved = caller.text()
    check(moved != before, "the cursor did not move")
    caller.type("4")
    caller.quiet()
    check(caller.text() == before, "moving back did not give the same board")
    finish(caller, node, pid)


def telnet_commands_and_ff():
    caller, node, pid, _ = on_board()
    before = caller.text()
    caller.telnet.commands.clear()
    NAWS, TTYPE = 31, 24
    caller.send_raw(bytes([255, 253, NAWS,                    # DO NAWS: the door will not
                           255, 251, TTYPE,                   # WILL TTYPE: the door does not want it
                           255, 250, TTYPE, 0]) + b"ANSI" + bytes([255, 240,  # a subnegotiation
                           255, 241, 255, 246,                # NOP, AYT
                           255, 255]))                        # a data byte 0xFF
    caller.quiet(300)
    check(caller.text() == before, "telnet commands changed the board:\n" + caller.text())
    check((252, NAWS) in caller.telnet.commands, "DO NAWS not refused: %r" % caller.telnet.commands)
    check((254, TTYPE) in caller.telnet.commands, "WILL TTYPE not refused: %r" % caller.telnet.commands)
    caller.type("6")
    caller.quiet()
    check(caller.text() != before, "the door stopped answering after the commands")
    caller.type("4")
    caller.quiet()
    check(caller.text() == before, "the board is not the same after the commands")
    check(alive(pid), "the door died")
    finish(caller, node, pid)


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
    end = time.monotonic() + 60
    while time.monotonic() < end and caller.text() == before:
        caller.pump(0.1)
    check(caller.text() != before, "the door did not get through the burst to the next key")
    check(alive(pid), "the door died in the burst")
    grown = vm_kb(pid, "VmRSS") - rss
    check(grown < 1024, "memory grew by %d kB in the burst" % grown)
    print("  burst of %d bytes answered after %.2f s, memory +%d kB" % (len(burst), time.monotonic() - start,
                                                                        grown))
    finish(caller, node, pid)


def compression_start_is_refused():
    # A compression start with a zlib stream that would inflate to 3,000 bytes, sent before the
    # log-on and again at the board: the door inflates nothing and plays on.
    attack = bytes.fromhex("fffa56fff078daedc13101000000c2a0da8b6f0d0fa000008077036ce47e8c")
    ddir = door_dir(DATA)
    caller, node, pid = start_socket_call(BINARY, ddir)
    caller.send_raw(attack * 100)
    check(caller.to_board(), "the board never showed after the attack; the caller saw:\n" + caller.text())
    before = caller.text()
    caller.send_raw(attack * 100)
    caller.type("6")
    caller.quiet()
    check(alive(pid), "the door died")
    check(caller.text() != before, "the door stopped answering after the attack")
    finish(caller, node, pid)


def hang_up_mid_game():
    caller, node, pid, ddir = on_board()
    caller.type("6")
    caller.quiet()
    player = os.path.join(ddir, "player.dat")
    saved = open(player, "rb").read() if os.path.exists(player) else None
    caller.sock.close()
    start = time.monotonic()
    code = node.wait(timeout=10)
    took = time.monotonic() - start
    check(code == 0, "the door exited with %d" % code)
    check(took < 2.0, "the door took %.2f s to notice the hang-up" % took)
    check(not alive(pid), "the door is still running")
    after = open(player, "rb").read() if os.path.exists(player) else None
    check(after == saved, "player.dat changed when the caller hung up")
    check(after is None or len(after) % 74 == 0, "player.dat is not whole records")
    print("  door ended %.3f s after the hang-up" % took)


def sigterm_ends_the_call():
    caller, node, pid, ddir = on_board()
    os.kill(pid, signal.SIGTERM)
    start = time.monotonic()
    code = node.wait(timeout=10)
    took = time.monotonic() - start
    check(code == 0, "the door exited with %d after SIGTERM" % code)
    check(took < 2.0, "the door took %.2f s to end after SIGTERM" % took)
    caller.pump(0.5)
    check(caller.closed, "the caller's connection was not let go")


def utf8_caller():
    caller, node, pid, _ = on_board(utf8=True)
    t = caller.text()
    check("\u2590" in t, "no half-block divider (0xDE) in UTF-8 on the board:\n" + t)
    check(b"\xde" not in caller.received, "a raw code page 437 byte reached the UTF-8 caller")
    before = t
    caller.type("6")
    caller.quiet()
    check(caller.text() != before, "the cursor did not move for a UTF-8 caller")
    finish(caller, node, pid)


sys.exit(run([
    ("start-up to the board over a telnet socket", startup_to_board),
    ("a game move", game_move),
    ("telnet IAC commands and a 0xFF byte", telnet_commands_and_ff),
    ("a 1 MB burst of input", megabyte_burst),
    ("a telnet compression start inflates nothing", compression_start_is_refused),
    ("the caller hangs up mid-game", hang_up_mid_game),
    ("SIGTERM ends the call like a lost carrier", sigterm_ends_the_call),
    ("a UTF-8 caller sees the glyphs in UTF-8", utf8_caller),
]))
