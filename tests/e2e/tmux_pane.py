"""The sysop's side of the end-to-end tests: a real terminal (tmux) that runs the door or the watch,
and the comparison of what it shows with what the caller (pyte) sees."""
import os
import subprocess
import time

from e2e_caller import check, on_cleanup


class TmuxPane:
    """`cmd` in the one pane of a tmux server of its own, `width` x `height`, started in `cwd` when
    given; the pane stays on show when the command ends. A shell between tmux and the command
    writes its exit status to `exit_file`: the checking build's leak check stops the process at
    exit, and tmux, seeing its own child stop and go on, at times never reaps it (the pane then
    shows dead with no status); the pane's last rows are not always drawn when it dies either.
    Subclasses name what runs (`program`) and what the sysop sees (`screen`) for the messages."""
    program = "the program"
    screen = "the pane"
    count = 0

    def __init__(self, cmd, exit_file, height, width=80, cwd=None):
        TmuxPane.count += 1
        self.sock = "mosscard-e2e-%d-%d" % (os.getpid(), TmuxPane.count)
        self.exit_file = exit_file
        self.height = height
        on_cleanup(self.close)
        where = ["-c", cwd] if cwd else []
        self.tmux("new-session", "-d", "-x", str(width), "-y", str(height), *where,
                  "%s; echo $? > %s" % (cmd, exit_file), ";", "set-option", "-w", "remain-on-exit", "on")

    def tmux(self, *args):
        return subprocess.run(["tmux", "-L", self.sock, "-f", "/dev/null"] + list(args),
                              capture_output=True, text=True, timeout=20).stdout

    def rows(self):
        return (self.tmux("capture-pane", "-p").split("\n") + [""] * self.height)[:self.height]

    def text(self):
        return "\n".join(self.rows())

    def wait_for(self, text, seconds=20):
        """Waits until the pane shows `text`."""
        end = time.monotonic() + seconds
        while text not in self.text():
            check(time.monotonic() < end, "%r did not come; %s shows:\n%s" % (text, self.screen, self.text()))
            time.sleep(0.05)

    def keys(self, *keys):
        self.tmux("send-keys", *keys)

    def exit_status(self, seconds=20):
        """Waits for the command to end; its exit status, as subprocess gives it (-N for signal N)."""
        end = time.monotonic() + seconds
        while True:
            try:
                with open(self.exit_file) as f:
                    status = int(f.read())
                return -(status - 128) if status > 128 else status  # the shell's 128+N: signal N
            except (OSError, ValueError):  # not yet, or half written
                pass
            check(time.monotonic() < end, "%s did not end; %s shows:\n%s" % (self.program, self.screen, self.text()))
            time.sleep(0.05)

    def close(self):
        path = self.tmux("display-message", "-p", "#{socket_path}").strip()
        self.tmux("kill-server")
        if path and os.path.exists(path):
            os.unlink(path)  # the server leaves its socket file behind


def board_rows(caller):
    """Rows 1-23 of the caller's screen, the part the sysop's screen shares."""
    return [r.rstrip() for r in caller.screen.display[:23]]


def same_rows(pane, caller):
    """Rows 1-23 of the pane and of the caller, once the pane has caught up (the door draws its
    local screen before it waits; a watch follows the door a moment later) or 5 s have passed."""
    end = time.monotonic() + 5
    while True:
        caller.pump(0.05)
        local = [r.rstrip() for r in pane.rows()[:23]]
        remote = board_rows(caller)
        if local == remote or time.monotonic() > end:
            return local, remote
        time.sleep(0.05)


def agree(pane, caller, what=None):
    """Fails unless the pane and the caller show the same rows 1-23 (`what`: on which screen);
    the pane's rows."""
    local, remote = same_rows(pane, caller)
    diff = [i + 1 for i in range(23) if local[i] != remote[i]]
    check(not diff, "rows %s differ%s:\n%s:\n%s\ncaller:\n%s" % (
        diff, " on the " + what if what else "", pane.screen, "\n".join(local), "\n".join(remote)))
    return local
