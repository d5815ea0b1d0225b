"""A Wayland desktop of our own: a headless sway with Xwayland, a pointer given to its seat through the
compositor's virtual-pointer interface (our virtual_pointer), screenshots (grim), the window tree (swaymsg)
and the clipboard (wl-clipboard).

sway refuses to run as root: started by root, it runs as nobody, and root's clients are let into its
Xwayland display. Everything started here is ended here, by its process id.
"""

import json
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from desktop import Failed, _end_with_us, wait_for
from pixels import Picture

TOOLS = ["sway", "swaymsg", "Xwayland", "xhost", "xprop", "grim", "wl-copy", "wl-paste", "setpriv",
         "/usr/bin/convert"]
SCREEN = (1024, 768)
NOBODY = 65534
# The window is floating, as on a desktop, not tiled; the screen has nothing else on it.
CONFIG = """xwayland enable
output HEADLESS-1 mode %dx%d position 0 0
for_window [title="^Valdrine$"] floating enable
""" % SCREEN


def missing_tools():
    return [tool for tool in TOOLS if not shutil.which(tool)]


class View:
    """A window as sway shows it: its process, title, shell ("xwayland" or "xdg_shell"), X window (through
    Xwayland), client area on the screen (left, top, width, height), and whether it has the focus."""

    def __init__(self, node):
        self.pid = node["pid"]
        self.name = node.get("name") or ""
        self.shell = node.get("shell")
        self.x_window = node.get("window")
        outer, inner = node["rect"], node["window_rect"]
        self.client = (outer["x"] + inner["x"], outer["y"] + inner["y"], inner["width"], inner["height"])
        self.focused = node.get("focused", False)


class Sway:
    def __init__(self, pointer_program):
        self.processes = []  # ours, ended in reverse order
        self.folder = tempfile.mkdtemp(prefix="valdrine-wayland-")
        os.chmod(self.folder, 0o755)  # sway's user reaches its runtime folder and config through it
        self.as_nobody = os.getuid() == 0
        sway_runtime = self._folder("sway-runtime", NOBODY if self.as_nobody else None)
        config = os.path.join(self.folder, "config")
        with open(config, "w") as out:
            out.write(CONFIG)
        os.chmod(config, 0o644)
        self.log = os.path.join(self.folder, "sway.log")
        command = ["sway", "-c", config]
        if self.as_nobody:
            command = ["setpriv", "--reuid=%d" % NOBODY, "--regid=%d" % NOBODY, "--clear-groups",
                       "--pdeathsig", "TERM", *command]
        with open(self.log, "w") as log:
            self.sway = self._start(command, env={"PATH": os.environ.get("PATH", "/usr/bin:/bin"),
                                                  "HOME": self.folder, "XDG_RUNTIME_DIR": sway_runtime,
                                                  "WLR_BACKENDS": "headless", "WLR_LIBINPUT_NO_DEVICES": "1",
                                                  "WLR_RENDERER": "pixman"}, stdout=log, stderr=log)
        sockets = wait_for("sway's sockets", lambda: self._sockets(sway_runtime), 10)
        # The programs get a home and runtime folder of their own, so that nothing of the user's is read or
        # written.
        home = self._folder("home")
        self.environment = {key: value for key, value in os.environ.items()
                            if not key.startswith(("QT_", "WAYLAND_", "XDG_")) and key != "DISPLAY"}
        self.environment.update(WAYLAND_DISPLAY=sockets[0], SWAYSOCK=sockets[1], HOME=home,
                                XDG_RUNTIME_DIR=self._folder("runtime"),
                                XDG_CONFIG_HOME=os.path.join(home, ".config"),
                                XDG_CACHE_HOME=os.path.join(home, ".cache"),
                                XDG_DATA_HOME=os.path.join(home, ".local", "share"))
        self.display = wait_for("sway's Xwayland display", self._x_display, 10)
        self._let_in_x()
        self.pointer = self._start([pointer_program, str(SCREEN[0]), str(SCREEN[1])], env=self.environment,
                                   stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
        self._pointer_answer()

    def _folder(self, name, owner=None):
        path = os.path.join(self.folder, name)
        os.mkdir(path, 0o700)
        if owner is not None:
            os.chown(path, owner, owner)
        return path

    def _start(self, command, **options):
        options.setdefault("stdout", subprocess.DEVNULL)
        options.setdefault("stderr", subprocess.DEVNULL)
        process = subprocess.Popen(command, preexec_fn=_end_with_us, **options)
        self.processes.append(process)
        return process

    def _sockets(self, runtime):
        """The Wayland socket and the IPC socket, as absolute paths, once sway has made both."""
        if self.sway.poll() is not None:
            raise Failed("sway ended with code %d: %s" % (self.sway.returncode, self.said()))
        names = os.listdir(runtime)
        wayland = [name for name in names if re.fullmatch(r"wayland-\d+", name)]
        ipc = [name for name in names if name.startswith("sway-ipc.")]
        return wayland and ipc and (os.path.join(runtime, wayland[0]), os.path.join(runtime, ipc[0]))

    def _x_display(self):
        """The X display that sway keeps for Xwayland: the one whose lock holds sway's process id."""
        for name in os.listdir("/tmp"):
            found = re.fullmatch(r"\.X(\d+)-lock", name)
            try:
                if found and int(open(os.path.join("/tmp", name)).read().strip(" \n\0") or 0) == self.sway.pid:
                    return ":" + found.group(1)
            except (OSError, ValueError):
                pass
        return None

    def _let_in_x(self):
        """Xwayland, started at the first X client, lets in sway's own user; root is let in by that user."""
        command = ["xhost"]
        if self.as_nobody:
            command = ["setpriv", "--reuid=%d" % NOBODY, "--regid=%d" % NOBODY, "--clear-groups", *command,
                       "+si:localuser:root"]
        done = subprocess.run(command, env={"PATH": os.environ.get("PATH", "/usr/bin:/bin"),
                                            "DISPLAY": self.display}, stdout=subprocess.DEVNULL,
                              stderr=subprocess.PIPE, timeout=20, check=False)
        if done.returncode != 0:
            raise Failed("xhost in sway's Xwayland %s: %s" % (self.display, done.stderr.decode().strip()))

    def said(self):
        with open(self.log, errors="replace") as log:
            return log.read().strip()[-2000:]

    def close(self):
        for process in reversed(self.processes):
            if process.poll() is None:
                process.terminate()
                try:
                    process.wait(5)
                except subprocess.TimeoutExpired:
                    process.kill()
                    process.wait()
        self.processes = []
        shutil.rmtree(self.folder, ignore_errors=True)

    # Programs of the session.

    def start(self, command, environment, cwd=None):
        """A program started as a user would, with the session's environment changed by the given one
        (a value of None takes a variable out)."""
        env = dict(self.environment)
        for key, value in environment.items():
            if value is None:
                env.pop(key, None)
            else:
                env[key] = value
        return self._start(command, env=env, cwd=cwd, stdout=subprocess.PIPE, stderr=subprocess.STDOUT)

    def run(self, *command, data=None, timeout=10):
        """A command's output, as bytes."""
        return subprocess.run(command, env=self.environment, input=data, stdout=subprocess.PIPE,
                              stderr=subprocess.DEVNULL, timeout=timeout, check=False).stdout

    def views(self):
        found = []

        def walk(node):
            if node.get("pid") and node.get("visible", True):
                found.append(View(node))
            for child in node.get("nodes", []) + node.get("floating_nodes", []):
                walk(child)

        walk(json.loads(self.run("swaymsg", "-t", "get_tree") or b"{}"))
        return found

    def views_of(self, pid):
        return [view for view in self.views() if view.pid == pid]

    def close_window(self, pid):
        """Asks the window to close, as its close box would."""
        self.run("swaymsg", "[pid=%d]" % pid, "kill")

    def x_property(self, window, name):
        return self.run("xprop", "-display", self.display, "-id", str(window), name).decode(errors="replace")

    # The pointer.

    def _pointer_answer(self):
        answer = self.pointer.stdout.readline().strip()
        if answer != "done":
            raise Failed("the virtual pointer answered %r (is the compositor's virtual-pointer interface "
                         "there?)" % answer)

    def _pointer(self, *words):
        self.pointer.stdin.write(" ".join(map(str, words)) + "\n")
        self.pointer.stdin.flush()
        self._pointer_answer()

    def move(self, x, y):
        self._pointer("move", x, y)

    def press(self, button=1):
        self._pointer("press", button)

    def release(self, button=1):
        self._pointer("release", button)

    def click(self, x, y, button=1):
        self.reach(x, y)
        self.press(button)
        self.release(button)

    def reach(self, x, y, pause=0.02):
        """Moves the pointer to (x, y) in two steps: Xwayland can lose a press that follows the pointer's
        first movement into a window."""
        self.move(x - 1, y)
        time.sleep(pause)
        self.move(x, y)
        time.sleep(pause)

    def drag(self, start, path, button=1, pause=0.02):
        """Presses at start, moves through each point of path, releases at the last one."""
        self.reach(*start, pause)
        self.press(button)
        for point in path:
            time.sleep(pause)
            self.move(*point)
        time.sleep(pause)
        self.release(button)

    # Screen and clipboard.

    def screenshot(self):
        """The whole screen as sway composes it (without the pointer)."""
        shot = Picture.from_ppm(subprocess.run(["grim", "-t", "ppm", "-"], env=self.environment,
                                               stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, check=True,
                                               timeout=10).stdout)
        if (shot.width, shot.height) != SCREEN:
            raise Failed("a screenshot of %d x %d" % (shot.width, shot.height))
        return shot

    def offer(self, kind, data):
        """Puts data on the clipboard from another program, which offers it until the clipboard changes."""
        offering = self._start(["wl-copy", "--foreground", "--type", kind], env=self.environment,
                               stdin=subprocess.PIPE)
        offering.stdin.write(data)
        offering.stdin.close()
        wait_for("wl-copy's offer", lambda: kind in self.clipboard_types())

    def clipboard_types(self):
        return self.run("wl-paste", "--list-types").decode(errors="replace").split()

    def clipboard(self, kind):
        return self.run("wl-paste", "--no-newline", "--type", kind)
