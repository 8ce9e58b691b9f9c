"""The caller's side of the end-to-end tests: a terminal emulator nobody here wrote (pyte), fed
the door's code page 437 bytes decoded to Unicode, on a real socket (through the telnet node in
tools/) or on a pseudo-terminal that the door uses as its serial line.

The caller waits for the text it expects before each key, never for a quiet spell. Whatever a
case starts (door directories, processes, descriptors) is ended when the case ends, passed or
failed."""
import codecs
import itertools
import os
import re
import select
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import time
import tty

import pyte

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
NODE = os.path.join(ROOT, "tools", "telnet_node.py")
IAC = 0xFF
BOARD = "Score For This Round"
TITLE = "A Solitaire Of Fifteens"
ANY_KEY = "Press [Any Key] To Continue"
# The way from the log-on to the board: the texts each screen waits with, and the key that
# answers them. A new caller is asked for an alias first; one the player file knows is shown his
# record instead.
AFTER_LOG_ON = [
    (("Did You Hear The ANSI MUSIC",), "N"),
    ((TITLE, ANY_KEY), "\r"),
]
START_UP = [
    (("Do You Want To Use An Alias?",), "N"),
    (("Adding A New Player", ANY_KEY), "\r"),
] + AFTER_LOG_ON
RETURNING_START_UP = [(("Your Record Setting", ANY_KEY), "\r")] + AFTER_LOG_ON


# Glyphs an ANSI-BBS terminal draws for bytes that Python's cp437 codec leaves as controls.
LOW_GLYPHS = dict(zip(
    [1, 2, 3, 4, 5, 6, 11, 12, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 28, 29, 30, 31, 127],
    "☺☻♥♦♣♠♂♀♫☼►◄↕‼¶§▬↨↑↓→∟↔▲▼⌂"))


class BbsDecoder:
    """Code page 437 as an ANSI-BBS terminal shows it: the suits 3 to 6 are glyphs, not controls."""

    def decode(self, data, final=False):
        return "".join(LOW_GLYPHS.get(b) or bytes([b]).decode("cp437") for b in data)


# Reading the board as a player does: the cards by slot, a discard that passes, the counts.
VALUES = {"A": 1, "J": 11, "Q": 12, "K": 13, **{str(d): d for d in range(2, 10)}}
SUITS = "♥♦♣♠"


def board(caller):
    """The cards on the screen: slot -> (value, suit), slots 1-16 as the board lays them out."""
    rows = caller.screen.display
    cards = {}
    for s in range(1, 17):
        top, left = 1 + 6 * ((s - 1) // 4), 45 + 9 * ((s - 1) % 4)
        face, suit = rows[top][left], rows[top + 1][left + 2]
        if face in VALUES and suit in SUITS:
            cards[s] = (VALUES[face], suit)
    return cards


def passing_set(cards):
    """The largest set of slots that passes the discard test: one suit whose pips make 15 (its
    jack, queen and king going along), or its jack, queen and king alone."""
    best = []
    for suit in SUITS:
        pips = [s for s, (v, su) in cards.items() if su == suit and v < 10]
        faces = [s for s, (v, su) in cards.items() if su == suit and v > 10]
        chosen = []
        for k in range(len(pips), 0, -1):
            chosen = next((list(c) for c in itertools.combinations(pips, k)
                           if sum(cards[x][0] for x in c) == 15), [])
            if chosen:
                break
        found = chosen + faces if chosen else (faces if len(faces) == 3 else [])
        if len(found) > len(best):
            best = found
    return sorted(best)


def dealt(caller, tossed):
    """Waits until the board shows every card it holds after `tossed` cards: the tossed ones are
    replaced from the deck while it lasts (48 cards in play, 16 slots)."""
    caller.wait_until(lambda c: len(board(c)) == min(16, 48 - tossed), "the board's cards after %d tossed" % tossed)


def row_number(caller, row, label):
    m = re.search(label + r"\D*(-?\d+)", caller.screen.display[row - 1])
    return int(m.group(1)) if m else None


def tag_keys(slots, at=1):
    """The keys that walk the cursor from slot `at` to each of `slots` in turn and tag it."""
    keys = ""
    for s in slots:
        keys += "2" * (((s - 1) // 4 - (at - 1) // 4) % 4) + "6" * (((s - 1) % 4 - (at - 1) % 4) % 4) + "T"
        at = s
    return keys


class Failure(Exception):
    pass


def check(cond, what):
    if not cond:
        raise Failure(what)


_cleanups = []


def on_cleanup(fn, *args):
    """Runs fn(*args) when the current case ends (the newest first)."""
    _cleanups.append((fn, args))


def _clean_up():
    while _cleanups:
        fn, args = _cleanups.pop()
        try:
            fn(*args)
        except Exception:  # noqa: BLE001 - a thing already gone needs no ending
            pass


def end_group(pid):
    """Kills a process started in a session of its own, with everything it started, and the
    process itself when it leads no group (a door a tmux pane's shell started)."""
    for kill in (os.killpg, os.kill):
        try:
            kill(pid, signal.SIGKILL)
        except OSError:
            pass


def end_process(proc):
    """Ends a process started in a session of its own: asked first (SIGTERM), so that it tidies up
    after itself as the node launcher does, then killed with all it started."""
    if proc.poll() is None:
        proc.terminate()
        try:
            proc.wait(timeout=5)
        except subprocess.TimeoutExpired:
            pass
    end_group(proc.pid)
    proc.wait(timeout=10)


def remove_tree(d):
    """Removes a scratch directory, again if a file appears in it while it goes (a tmux pane's
    shell writing the ended program's exit status there)."""
    for _ in range(50):
        shutil.rmtree(d, True)
        if not os.path.exists(d):
            return
        time.sleep(0.02)


def door_dir(data):
    d = tempfile.mkdtemp(prefix="mosscard-e2e-")
    on_cleanup(remove_tree, d)
    for name in os.listdir(data):
        src = os.path.join(data, name)
        if os.path.isfile(src):
            shutil.copy(src, d)
    return d


def dos_file(path, lines):
    """Writes `lines` as a BBS writes its files: each one ends in CR LF."""
    with open(path, "w", newline="") as f:
        f.write("".join(line + "\r\n" for line in lines))


def node_config(ddir, bbs, drop_name, interface="STANDARD", memory="0", io_port="0", channel=0,
                drop_dir=None, name="MCARD02.CNF"):
    """Writes a node's configuration `name` into the door directory: the drop file `drop_name`
    in `drop_dir` (the door directory unless told), the line's interface with its DigiBoard memory
    address, I/O port and channel (or INT14 port), a 60-minute stay and 99 visits a day. Returns
    the name, for the door's command line."""
    dos_file(os.path.join(ddir, name), [drop_dir or ddir, bbs, "0", "0", interface, memory, io_port,
                                        str(channel), "Sysop", drop_name, "0", "0", "60", "99"])
    return name


def door_sys(drop_dir, name, lines=35):
    """Writes DOOR.SYS for the caller `name` on COM1 at 38400, as a BBS that relays the call
    writes it: the first 35 lines (the ones the door needs), or `lines` with the rest empty."""
    drop = ["COM1:", "38400", "8", "1", "38400", "Y", "Y", "Y", "Y", name, "MOSS SIDE",
            "555-000-0000", "555-000-0001", "SECRET", "10", "5", "12/11/26", "3600", "60", "GR", "23",
            "N", "", "", "01/01/27", "", "", "0", "0", "", "", "", "", "", "Sysop"]
    dos_file(os.path.join(drop_dir, "DOOR.SYS"), drop + [""] * (lines - len(drop)))


def door32_sys(drop_dir, handle, bbs, name, alias=None, level=10, record=1, node=1):
    """Writes DOOR32.SYS for a caller on the telnet socket (or the terminal, handle 0) `handle`,
    with 60 minutes left, ANSI, in the player file's record `record` and on node `node`."""
    dos_file(os.path.join(drop_dir, "DOOR32.SYS"),
             ["2", str(handle), "38400", bbs, str(record), name, alias or name, str(level), "60", "1", str(node)])


def player_file(ddir):
    """player.dat's bytes; None while there is none."""
    path = os.path.join(ddir, "player.dat")
    if not os.path.exists(path):
        return None
    with open(path, "rb") as f:
        return f.read()


def ends_cleanly(proc, since, what, ddir=None, saved=None):
    """Waits for the door (or the node that runs it) to end after `what` (a hang-up, a signal):
    exit code 0 within 2 s of `since`, and with `ddir`, player.dat as it was (`saved`). Returns
    the seconds it took."""
    code = proc.wait(timeout=10)
    took = time.monotonic() - since
    check(code == 0, "%s: the door exited with %d" % (what, code))
    check(took < 2.0, "%s: the door took %.2f s to end" % (what, took))
    if ddir is not None:
        check(player_file(ddir) == saved, "%s: player.dat changed" % what)
    return took


class Telnet:
    """Splits what a telnet server sends into data and commands (client side)."""

    def __init__(self):
        self.state = 0
        self.commands = []

    def feed(self, raw):
        out = bytearray()
        for b in raw:
            if self.state == 0:
                if b == IAC:
                    self.state = 1
                else:
                    out.append(b)
            elif self.state == 1:  # after IAC
                if b == IAC:
                    out.append(IAC)
                    self.state = 0
                elif b in (251, 252, 253, 254):
                    self.cmd = b
                    self.state = 2
                elif b == 250:
                    self.state = 3
                else:
                    self.commands.append((b,))
                    self.state = 0
            elif self.state == 2:  # option of WILL/WONT/DO/DONT
                self.commands.append((self.cmd, b))
                self.state = 0
            elif self.state == 3:  # inside a subnegotiation
                if b == IAC:
                    self.state = 4
            elif self.state == 4:
                self.state = 0 if b == 240 else 3
        return bytes(out)


class Caller:
    """The caller's terminal. Like the terminals callers use, it answers a cursor position
    request (reports=False: one that does not), and with `answer_back` it answers each ENQ
    with that text as minicom does."""

    def __init__(self, fd, telnet, encoding="cp437", reports=True, answer_back=None):
        self.fd = fd
        self.encoding = encoding
        self.decoder = codecs.getincrementaldecoder(encoding)("replace")
        self.telnet = Telnet() if telnet else None
        self.screen = pyte.Screen(80, 25)
        self.stream = pyte.Stream(self.screen)
        self.received = bytearray()
        self.closed = False
        self.answers = bytearray()  # what the terminal says by itself, sent after each read
        self.answer_back = answer_back
        self.enqs = 0
        self.reports = 0
        if reports:
            self.screen.write_process_input = self._report
        on_cleanup(self.close)

    def _report(self, text):
        self.reports += 1
        self.answers += text.encode("ascii")

    def _show(self, data):
        """Draws what came, answering as the terminal goes: an ENQ's answer-back comes before a
        later report, as on a real line."""
        parts = data.split(b"\x05") if self.answer_back is not None else [data]
        for i, part in enumerate(parts):
            if i > 0:
                self.enqs += 1
                self.stream.feed(self.decoder.decode(b"\x05"))
                self.answers += self.answer_back
            self.stream.feed(self.decoder.decode(part))
        if self.answers and not self.closed:
            answers, self.answers = bytes(self.answers), bytearray()
            self.send_raw(answers)

    def close(self):
        if self.fd >= 0:
            os.close(self.fd)
            self.fd = -1
        self.closed = True

    def pump(self, timeout=0.05):
        """Reads what has arrived; True when something did."""
        got = False
        # A door that never stops sending still lets the caller look at his screen.
        until = time.monotonic() + 1.0
        while not self.closed and time.monotonic() < until:
            r, _, _ = select.select([self.fd], [], [], timeout)
            if not r:
                break
            try:
                raw = os.read(self.fd, 65536)
            except OSError:
                raw = b""
            if not raw:
                self.closed = True
                break
            data = self.telnet.feed(raw) if self.telnet else raw
            self.received += data
            self._show(data)
            got = True
            timeout = 0.01
        return got

    def text(self):
        return "\n".join(self.screen.display)

    def wait_until(self, ready, what, seconds=20):
        """Reads until ready(self) holds; fails naming `what` and showing the screen if it does
        not within `seconds` (or the door lets the line go first)."""
        end = time.monotonic() + seconds
        while not ready(self):
            if time.monotonic() > end or self.closed:
                raise Failure("%s did not come; the caller saw:\n%s" % (what, self.text()))
            self.pump(0.05)

    def wait_for(self, *texts, seconds=20):
        """Waits until every one of `texts` is on the screen."""
        self.wait_until(lambda c: all(t in c.text() for t in texts), " and ".join(map(repr, texts)), seconds)

    def answer(self, script):
        """For each (texts, key): waits for the texts, then types the key."""
        for texts, key in script:
            self.wait_for(*texts)
            self.type(key)

    def key_changes_screen(self, key, what):
        """Types a key and waits until the screen is no longer what it was."""
        before = self.text()
        self.type(key)
        self.wait_until(lambda c: c.text() != before, what)
        return before

    def wait_hang_up(self, seconds=10):
        """Waits until the door lets the line go."""
        end = time.monotonic() + seconds
        while not self.closed:
            if time.monotonic() > end:
                raise Failure("the door kept the line; the caller saw:\n" + self.text())
            self.pump(0.05)

    def send_raw(self, data):
        view = memoryview(data)
        while view:
            try:
                n = os.write(self.fd, view)
            except BlockingIOError:
                n = 0
            if n == 0:
                if self.closed:
                    raise RuntimeError("the door has gone; the caller saw:\n" + self.text())
                self.pump(0.01)  # keep reading so the door never stalls on us
            view = view[n:]

    def type(self, keys):
        data = keys.encode(self.encoding) if isinstance(keys, str) else keys
        if self.telnet:
            data = data.replace(b"\xff", b"\xff\xff")
        self.send_raw(data)

    def to_board(self, script=START_UP):
        """Answers the start-up (a new caller's unless told otherwise) until the board shows."""
        self.answer(script)
        self.wait_for(BOARD)


def start_tty_call(binary, data, name="SERIAL CALLER", **caller_args):
    """A caller on a pseudo-terminal that the door opens as COM1 (DOOR.SYS): returns (caller,
    door process, door directory) once the door has written its first byte on the line."""
    ddir = door_dir(data)
    node_config(ddir, "MOSSCARD TTY NODE", "DOOR.SYS")
    door_sys(ddir, name, lines=52)
    master, slave = os.openpty()
    tty.setraw(master)
    env = dict(os.environ, MOSSCARD_COM1=os.ttyname(slave))
    door = subprocess.Popen([binary, "MCARD02.CNF"], cwd=ddir, env=env, stdin=subprocess.DEVNULL,
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, start_new_session=True)
    on_cleanup(end_process, door)
    caller = Caller(master, telnet=False, **caller_args)
    caller.decoder = BbsDecoder()
    caller.wait_until(lambda c: c.received, "the door's first byte")
    os.close(slave)  # the door holds the line now (it has written on it)
    return caller, door, ddir


def start_socket_call(binary, ddir, name="E2E CALLER", extra=(), encoding="cp437", **terminal):
    """A telnet caller through the node launcher: returns (caller, node process, door pid)."""
    node = subprocess.Popen([sys.executable, NODE, "--door", binary, "--dir", ddir, "--port", "0",
                             "--name", name] + list(extra),
                            stdout=subprocess.PIPE, text=True, start_new_session=True)
    on_cleanup(end_process, node)
    line = node.stdout.readline()
    check(line.startswith("listening on 127.0.0.1:"), "the node did not start: %r" % line)
    port = int(line.rsplit(":", 1)[1])
    sock = socket.create_connection(("127.0.0.1", port))
    sock.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
    caller = Caller(sock.detach(), telnet=True, encoding=encoding, **terminal)
    line = node.stdout.readline()
    check(line.startswith("door started, pid "), "the door did not start: %r" % line)
    pid = int(line.split()[-1])
    on_cleanup(end_group, pid)  # the node starts the door in a session of its own
    return caller, node, pid


def vm_kb(pid, key):
    with open("/proc/%d/status" % pid) as f:
        for line in f:
            if line.startswith(key + ":"):
                return int(line.split()[1])
    return -1


def alive(pid):
    try:
        os.kill(pid, 0)
        return os.path.exists("/proc/%d" % pid) and "zombie" not in open("/proc/%d/status" % pid).read()
    except OSError:
        return False


def run(cases):
    """Runs named cases, prints one line each and the closing count; the exit code says."""
    passed = failed = 0
    for name, fn in cases:
        start = time.monotonic()
        try:
            fn()
            passed += 1
            print("ok   %s (%.1f s)" % (name, time.monotonic() - start), flush=True)
        except Exception as e:  # noqa: BLE001 - every failure is reported, then the next case runs
            failed += 1
            print("FAIL %s: %s" % (name, e), flush=True)
        finally:
            _clean_up()
    print("%d passed, %d failed" % (passed, failed))
    return 0 if failed == 0 else 1
