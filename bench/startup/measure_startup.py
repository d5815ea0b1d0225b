#!/usr/bin/python3
"""Start-up time and peak memory of a program beside a minimal Qt Widgets window, in one run.

    measure_startup.py PROGRAM BASELINE [--runs N] [--no-targets]

Starts an X server of its own (Xvfb, no window manager, so that nothing but the two programs is
measured), then starts each program in turn, alternating, and measures:
- start-up: from just before the process is started to the X server's report that its window is mapped
  (a MapNotify on the root window, watched through our own connection to the server);
- peak resident memory of a start-and-close: the process's maximum resident set size (wait4) once its
  window, as soon as it is mapped, has been asked to close the way a window manager's close box does
  (WM_DELETE_WINDOW).
It prints the medians and the ratios of PROGRAM to BASELINE; with targets (the default) it exits with 1
when a ratio is above 1.3. Python 3 standard library only.
"""

import argparse
import ctypes
import os
import select
import signal
import socket
import statistics
import struct
import subprocess
import sys
import time

TARGET = 1.3
MAP_NOTIFY = 19
SUBSTRUCTURE_NOTIFY = 1 << 19
CW_EVENT_MASK = 1 << 11


class XConnection:
    """Just enough of the X11 protocol: watch the root window's children and send a client message."""

    def __init__(self, display):
        self.sock = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        self.sock.connect("/tmp/.X11-unix/X%d" % display)
        self.sock.sendall(struct.pack("<BxHHHHxx", 0x6C, 11, 0, 0, 0))
        head = self._read(8)
        if head[0] != 1:
            raise RuntimeError("le serveur X refuse la connexion")
        body = self._read(struct.unpack_from("<H", head, 6)[0] * 4)
        vendor_length, = struct.unpack_from("<H", body, 16)
        formats = body[21]
        screens_at = 32 + (vendor_length + 3) // 4 * 4 + 8 * formats
        self.root, = struct.unpack_from("<I", body, screens_at)
        self.pending = []
        self._request(struct.pack("<BxHIII", 2, 4, self.root, CW_EVENT_MASK, SUBSTRUCTURE_NOTIFY))
        self.wm_protocols = self.intern_atom(b"WM_PROTOCOLS")
        self.wm_delete_window = self.intern_atom(b"WM_DELETE_WINDOW")

    def _read(self, count):
        data = b""
        while len(data) < count:
            chunk = self.sock.recv(count - len(data))
            if not chunk:
                raise RuntimeError("le serveur X a fermé la connexion")
            data += chunk
        return data

    def _request(self, data):
        self.sock.sendall(data)

    def _next(self, timeout):
        """The next event, error or reply (32 bytes and what follows), or None after timeout seconds."""
        if not select.select([self.sock], [], [], max(0.0, timeout))[0]:
            return None
        packet = self._read(32)
        if packet[0] == 0:
            raise RuntimeError("erreur X %d" % packet[1])
        if packet[0] == 1:
            packet += self._read(struct.unpack_from("<I", packet, 4)[0] * 4)
        return packet

    def intern_atom(self, name):
        padded = name + b"\0" * (-len(name) % 4)
        self._request(struct.pack("<BBHHxx", 16, 0, 2 + len(padded) // 4, len(name)) + padded)
        while True:
            packet = self._next(5)
            if packet is None:
                raise RuntimeError("pas de réponse du serveur X")
            if packet[0] == 1:
                return struct.unpack_from("<I", packet, 8)[0]
            self.pending.append(packet)

    def wait_for_map(self, deadline):
        """The window of the next MapNotify on the root, not an override-redirect one (a menu, a tip)."""
        while True:
            packet = self.pending.pop(0) if self.pending else self._next(deadline - time.monotonic())
            if packet is None:
                return None
            if packet[0] & 0x7F == MAP_NOTIFY and not packet[12]:
                return struct.unpack_from("<I", packet, 8)[0]

    def ask_to_close(self, window):
        message = struct.pack("<BBHII5I", 33, 32, 0, window, self.wm_protocols, self.wm_delete_window, 0, 0, 0, 0)
        self._request(struct.pack("<BBHII", 25, 0, 11, window, 0) + message)


def end_with_us():
    """Run in each child before it starts: the kernel ends it when we end, even when we are killed."""
    ctypes.CDLL(None, use_errno=True).prctl(1, signal.SIGTERM)  # PR_SET_PDEATHSIG


def start_server():
    read_end, write_end = os.pipe()
    command = ["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1024x768x24", "-nolisten", "tcp"]
    server = subprocess.Popen(command, pass_fds=[write_end], preexec_fn=end_with_us, stdout=subprocess.DEVNULL,
                              stderr=subprocess.DEVNULL)
    os.close(write_end)
    with os.fdopen(read_end) as pipe:
        number = pipe.readline().strip()
    if not number:
        server.kill()
        raise RuntimeError("Xvfb n'a pas démarré")
    return server, int(number)


def measure(program, connection, environment):
    started = time.monotonic()
    process = subprocess.Popen([program], env=environment, preexec_fn=end_with_us, stdout=subprocess.DEVNULL,
                               stderr=subprocess.DEVNULL)
    window = connection.wait_for_map(started + 20)
    mapped = time.monotonic()
    if window is None:
        process.kill()
        process.wait()
        raise RuntimeError("%s n'a pas montré de fenêtre" % program)
    connection.ask_to_close(window)
    deadline = time.monotonic() + 10
    while True:
        pid, status, usage = os.wait4(process.pid, os.WNOHANG)
        if pid:
            break
        if time.monotonic() > deadline:
            process.kill()
            raise RuntimeError("%s ne s'est pas fermé" % program)
        time.sleep(0.005)
    if os.waitstatus_to_exitcode(status) != 0:
        raise RuntimeError("%s a fini avec le code %d" % (program, os.waitstatus_to_exitcode(status)))
    process.returncode = 0
    return mapped - started, usage.ru_maxrss  # seconds, KiB


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("program")
    parser.add_argument("baseline")
    parser.add_argument("--runs", type=int, default=15)
    parser.add_argument("--no-targets", action="store_true", help="print the ratios without checking them")
    arguments = parser.parse_args()

    server, display = start_server()
    try:
        connection = XConnection(display)
        environment = dict(os.environ, DISPLAY=":%d" % display, QT_QPA_PLATFORM="xcb")
        programs = [arguments.program, arguments.baseline]
        for program in programs:  # warm the file cache; not counted
            measure(program, connection, environment)
        results = {program: [] for program in programs}
        for run in range(arguments.runs):
            for program in programs if run % 2 == 0 else reversed(programs):
                results[program].append(measure(program, connection, environment))
    finally:
        server.terminate()
        server.wait()

    def medians(program):
        times, memories = zip(*results[program])
        return statistics.median(times), statistics.median(memories)

    time_ours, memory_ours = medians(arguments.program)
    time_base, memory_base = medians(arguments.baseline)
    names = [os.path.basename(p) for p in programs]
    width = max(len(n) for n in names)
    print("Medians of %d start-and-close runs each, alternating:" % arguments.runs)
    for name, (start_up, memory) in zip(names, [(time_ours, memory_ours), (time_base, memory_base)]):
        print("  %-*s  start-up to mapped window %6.1f ms   peak resident memory %7.1f MiB"
              % (width, name, start_up * 1000, memory / 1024))
    missed = False
    for what, ratio in (("start-up", time_ours / time_base), ("peak memory", memory_ours / memory_base)):
        verdict = "" if arguments.no_targets else "  (target <= %.1fx: %s)" % (TARGET, "met" if ratio <= TARGET
                                                                                else "MISSED")
        print("  ratio %s / %s, %-11s %.2fx%s" % (names[0], names[1], what + ":", ratio, verdict))
        missed |= ratio > TARGET
    return 1 if missed and not arguments.no_targets else 0


if __name__ == "__main__":
    sys.exit(main())
