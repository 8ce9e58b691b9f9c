"""The caller's side of the end-to-end tests: a terminal emulator nobody here wrote (pyte), fed
the door's code page 437 bytes decoded to Unicode, on a real socket (through the telnet node in
tools/) or on a pseudo-terminal that the door uses as its serial line."""
import codecs
import os
import select
import shutil
import socket
import subprocess
import sys
import tempfile
import time

import pyte

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
NODE = os.path.join(ROOT, "tools", "telnet_node.py")
IAC = 0xFF
BOARD = "Score For This Round"


# Glyphs an ANSI-BBS terminal draws for bytes that Python's cp437 codec leaves as controls.
LOW_GLYPHS = dict(zip(
    [1, 2, 3, 4, 5, 6, 11, 12, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 28, 29, 30, 31, 127],
    "☺☻♥♦♣♠♂♀♫☼►◄↕‼¶§▬↨↑↓→∟↔▲▼⌂"))


class BbsDecoder:
    """Code page 437 as an ANSI-BBS terminal shows it: the suits 3 to 6 are glyphs, not controls."""

    def decode(self, data, final=False):
        return "".join(LOW_GLYPHS.get(b) or bytes([b]).decode("cp437") for b in data)


class Failure(Exception):
    pass


def check(cond, what):
    if not cond:
        raise Failure(what)


def door_dir(data):
    d = tempfile.mkdtemp(prefix="mosscard-e2e-")
    for name in os.listdir(data):
        src = os.path.join(data, name)
        if os.path.isfile(src):
            shutil.copy(src, d)
    return d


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
    def __init__(self, fd, telnet, encoding="cp437"):
        self.fd = fd
        self.encoding = encoding
        self.decoder = codecs.getincrementaldecoder(encoding)("replace")
        self.telnet = Telnet() if telnet else None
        self.screen = pyte.Screen(80, 25)
        self.stream = pyte.Stream(self.screen)
        self.received = bytearray()
        self.closed = False

    def pump(self, timeout=0.05):
        """Reads what has arrived; True when something did."""
        got = False
        while not self.closed:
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
            self.stream.feed(self.decoder.decode(data))
            got = True
            timeout = 0.01
        return got

    def text(self):
        return "\n".join(self.screen.display)

    def wait_for(self, text, seconds=10):
        end = time.monotonic() + seconds
        while time.monotonic() < end:
            if text in self.text():
                return True
            self.pump(0.05)
        return text in self.text()

    def quiet(self, ms=150):
        """Reads until nothing more arrives for `ms`."""
        while self.pump(ms / 1000.0):
            pass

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

    def to_board(self, seconds=30, until=BOARD):
        """Answers the start-up's questions the way a new caller would, until the board (or the
        text `until`) shows."""
        end = time.monotonic() + seconds
        last = ""
        while time.monotonic() < end:
            self.quiet(150)
            t = self.text()
            if until in t:
                return True
            if t == last:
                # Same screen as before the last answer: say the likely thing for it.
                if "Alias" in t or "Music" in t or "MUSIC" in t:
                    self.type("N")
                elif "(Y/N)" in t or "[Y]" in t or "ANSI" in t:
                    self.type("Y")
                else:
                    self.type("\r")
            last = t
        return until in self.text()


def start_socket_call(binary, ddir, name="E2E CALLER", extra=(), encoding="cp437"):
    """A telnet caller through the node launcher: returns (caller, node process, door pid)."""
    node = subprocess.Popen([sys.executable, NODE, "--door", binary, "--dir", ddir, "--port", "0",
                             "--name", name] + list(extra),
                            stdout=subprocess.PIPE, text=True)
    line = node.stdout.readline()
    check(line.startswith("listening on 127.0.0.1:"), "the node did not start: %r" % line)
    port = int(line.rsplit(":", 1)[1])
    sock = socket.create_connection(("127.0.0.1", port))
    sock.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
    caller = Caller(sock.fileno(), telnet=True, encoding=encoding)
    caller.sock = sock
    line = node.stdout.readline()
    check(line.startswith("door started, pid "), "the door did not start: %r" % line)
    pid = int(line.split()[-1])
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
    print("%d passed, %d failed" % (passed, failed))
    return 0 if failed == 0 else 1
