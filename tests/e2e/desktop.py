"""A desktop of our own: an X server (Xvfb), a window manager that honours the window's hints (metacity),
the real pointer and keyboard (xdotool), screenshots (ImageMagick's import) and the clipboard (xclip).

Everything started here is ended here, by its process id.
"""

import ctypes
import os
import re
import shutil
import signal
import subprocess
import tempfile
import time

from pixels import Picture

TOOLS = ["Xvfb", "metacity", "xdotool", "xclip", "xprop", "xwininfo", "import", "/usr/bin/convert"]
SCREEN = (1024, 768)


class Failed(Exception):
    """The session did not go as a user expects; the text says what was expected and what was seen."""


def _end_with_us():
    """Run in each child before it starts: the kernel ends it when we end, even when we are killed."""
    ctypes.CDLL(None, use_errno=True).prctl(1, signal.SIGTERM)  # PR_SET_PDEATHSIG


def missing_tools():
    return [tool for tool in TOOLS if not shutil.which(tool)]


def wait_for(what, condition, timeout=5.0, pause=0.02):
    """Polls condition() until it gives something true, which it returns; fails after timeout seconds."""
    deadline = time.monotonic() + timeout
    while True:
        result = condition()
        if result:
            return result
        if time.monotonic() > deadline:
            raise Failed("waited %.1f s for %s" % (timeout, what))
        time.sleep(pause)


class Desktop:
    def __init__(self, window_manager=True):
        self.processes = []  # ours, ended in reverse order
        self.home = tempfile.mkdtemp(prefix="valdrine-e2e-home-")
        read_end, write_end = os.pipe()
        # -noreset: by default the server starts over each time its last client leaves, and a client
        # that connects meanwhile is refused; the window manager starting while xprop looks for it was
        # refused so ("Unable to open X display") about once in twenty sessions on a busy machine.
        self.server = self._start(["Xvfb", "-displayfd", str(write_end), "-screen", "0", "%dx%dx24" % SCREEN,
                                   "-nolisten", "tcp", "-noreset"], pass_fds=[write_end], with_display=False)
        os.close(write_end)
        with os.fdopen(read_end) as pipe:
            number = pipe.readline().strip()
        if not number:
            self.close()
            raise Failed("Xvfb did not start")
        self.display = ":" + number
        # The programs get a home and runtime folder of their own, so that nothing of the user's is
        # read or written, and what they leave behind can be seen.
        runtime = os.path.join(self.home, "runtime")
        os.mkdir(runtime, 0o700)
        self.environment = {key: value for key, value in os.environ.items() if not key.startswith("QT_")}
        self.environment.update(DISPLAY=self.display, QT_QPA_PLATFORM="xcb", HOME=self.home,
                                XDG_CONFIG_HOME=os.path.join(self.home, ".config"),
                                XDG_CACHE_HOME=os.path.join(self.home, ".cache"),
                                XDG_DATA_HOME=os.path.join(self.home, ".local", "share"), XDG_RUNTIME_DIR=runtime)
        if window_manager:  # a test that reads no frame does without one
            # Without the accessibility bridge: the window manager has nothing to tell a screen reader
            # here, and looking for the accessibility bus can hold up its start by seconds on a busy machine.
            said = os.path.join(runtime, "metacity.log")
            with open(said, "wb") as log:
                self.window_manager = self._start(["metacity", "--replace"], stdout=log, stderr=log,
                                                  env=dict(self.environment, NO_AT_BRIDGE="1"))
            try:
                wait_for("the window manager", lambda: "window id" in self.text("xprop", "-root",
                                                                                "_NET_SUPPORTING_WM_CHECK"), 10)
            except Failed as failure:  # what it said and whether it still runs, for the next one to read
                with open(said, errors="replace") as log:
                    raise Failed("%s (metacity %s; its output: %s)" % (
                        failure, "still runs" if self.window_manager.poll() is None
                        else "ended with %s" % self.window_manager.returncode, log.read()[-2000:].strip()))

    def _start(self, command, with_display=True, **options):
        options.setdefault("stdout", subprocess.DEVNULL)
        options.setdefault("stderr", subprocess.DEVNULL)
        options.setdefault("env", self.environment if with_display else None)
        process = subprocess.Popen(command, preexec_fn=_end_with_us, **options)
        self.processes.append(process)
        return process

    def start(self, command, cwd=None):
        """A program of the session, started as a user would, in the given working folder."""
        return self._start(command, cwd=cwd, stdout=subprocess.PIPE, stderr=subprocess.STDOUT)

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

    def left_behind(self):
        """The files the programs wrote in their home folder (the runtime folder aside)."""
        found = []
        for folder, _, files in os.walk(self.home):
            if not folder.startswith(os.path.join(self.home, "runtime")):
                found += [os.path.relpath(os.path.join(folder, name), self.home) for name in files]
        return sorted(found)

    def remove_home(self):
        shutil.rmtree(self.home, ignore_errors=True)

    # Commands in our display.

    def run(self, *command, data=None, timeout=10):
        """A command's output, as bytes."""
        return subprocess.run(command, env=self.environment, input=data, stdout=subprocess.PIPE,
                              stderr=subprocess.DEVNULL, timeout=timeout, check=False).stdout

    def text(self, *command):
        return self.run(*command).decode(errors="replace")

    def xdotool(self, *arguments):
        subprocess.run(["xdotool", *map(str, arguments)], env=self.environment, check=True, timeout=10)

    # Windows.

    def windows_of(self, pid):
        found = self.text("xdotool", "search", "--onlyvisible", "--pid", str(pid))
        return [int(line) for line in found.split()]

    def window_name(self, window):
        found = re.search(r'_NET_WM_NAME\(UTF8_STRING\) = "(.*)"', self.text("xprop", "-id", str(window),
                                                                             "_NET_WM_NAME"))
        return found.group(1) if found else ""

    def client_rectangle(self, window):
        """The client area of a window on the screen: left, top, width, height."""
        info = self.text("xwininfo", "-id", str(window))

        def field(name):
            return int(re.search(name + r":\s+(-?\d+)", info).group(1))

        return field("Absolute upper-left X"), field("Absolute upper-left Y"), field("Width"), field("Height")

    def frame_extents(self, window):
        """The window manager's frame around the client area: left, right, top, bottom."""
        found = re.search(r"= (\d+), (\d+), (\d+), (\d+)", self.text("xprop", "-id", str(window),
                                                                        "_NET_FRAME_EXTENTS"))
        return tuple(int(n) for n in found.groups()) if found else None

    def property(self, window, name):
        return self.text("xprop", "-id", str(window), name)

    # Pointer and keys.

    def move(self, x, y):
        self.xdotool("mousemove", x, y)

    def press(self, button=1):
        self.xdotool("mousedown", button)

    def release(self, button=1):
        self.xdotool("mouseup", button)

    def click(self, x, y, button=1):
        self.move(x, y)
        time.sleep(0.03)
        self.xdotool("click", button)

    def drag(self, start, path, button=1, pause=0.02):
        """Presses at start, moves through each point of path, releases at the last one."""
        self.move(*start)
        time.sleep(pause)
        self.press(button)
        for point in path:
            time.sleep(pause)
            self.move(*point)
        time.sleep(pause)
        self.release(button)

    def type(self, text):
        self.xdotool("type", "--delay", 8, text)

    def key(self, name):
        self.xdotool("key", name)

    # Screen and clipboard.

    def screenshot(self):
        """The whole screen as the X server holds it (the pointer is not part of it)."""
        raw = subprocess.run(["import", "-silent", "-window", "root", "-depth", "8", "rgb:-"],
                             env=self.environment, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, check=True,
                             timeout=10).stdout
        if len(raw) != SCREEN[0] * SCREEN[1] * 3:
            raise Failed("a screenshot of %d bytes" % len(raw))
        return Picture(SCREEN[0], SCREEN[1], data=raw)

    def clipboard_targets(self):
        return self.run("xclip", "-selection", "clipboard", "-t", "TARGETS", "-o").decode(errors="replace").split()

    def clipboard(self, target):
        return self.run("xclip", "-selection", "clipboard", "-t", target, "-o")
