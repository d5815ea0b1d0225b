#!/usr/bin/python3
"""What opening a large bitmap costs the program in memory, in the real window.

    memory.py PROGRAM SOURCE_DIR OUT_DIR

Starts the program in an X server and window manager of its own, opens through "Ouvrir" a 4000 x 3000
24-bit BMP that ImageMagick makes, and reads the program's memory from /proc before and after: once the
picture shows, the program's own memory (anonymous and shared) may have grown by at most 1.25 times the
page's pixels, with one region as large as the page, and its peak resident size while opening may have
passed its resident size before by at most 1.5 times them. Exits with 0 when it went so, 77 when a tool
is missing, 1 otherwise.
"""

import argparse
import os
import subprocess
import sys
import time

sys.dont_write_bytecode = True  # the source folder stays as it is
from desktop import Desktop, Failed, missing_tools, wait_for
from session import Session

SIZE = (4000, 3000)
PAGE_BYTES = SIZE[0] * SIZE[1] * 4  # the page's RGB32 pixels
MIB = 1 << 20


def status(pid):
    """From /proc/PID/status, in bytes: the resident size, its peak so far, and the part of it that the
    program owns (anonymous and shared memory, not the pages of the files it maps: libraries, fonts)."""
    values = {}
    with open("/proc/%d/status" % pid) as lines:
        for line in lines:
            key, _, rest = line.partition(":")
            if key in ("VmRSS", "VmHWM", "RssAnon", "RssShmem"):
                values[key] = int(rest.split()[0]) * 1024
    return values["VmRSS"], values["VmHWM"], values["RssAnon"] + values["RssShmem"]


def page_sized_regions(pid):
    """The anonymous regions of /proc/PID/smaps that hold at least nine tenths of a page resident. Mappings
    that follow one another without a gap count as one: advice on a stretch of a block (huge pages) splits
    its mapping in the kernel's list."""
    regions = []  # [start, end, resident bytes]
    with open("/proc/%d/smaps" % pid) as lines:
        anonymous = False
        for line in lines:
            fields = line.split()
            if fields and "-" in fields[0] and not fields[0].endswith(":"):
                start, end = (int(bound, 16) for bound in fields[0].split("-"))
                anonymous = len(fields) == 5
                if anonymous and regions and regions[-1][1] == start:
                    regions[-1][1] = end
                elif anonymous:
                    regions.append([start, end, 0])
            elif fields and fields[0] == "Rss:" and anonymous:
                regions[-1][2] += int(fields[1]) * 1024
    return [(start, end, resident) for start, end, resident in regions if resident >= PAGE_BYTES * 9 // 10]


def settled(pid):
    """status(pid) once the resident size has stopped moving for a moment."""
    previous = status(pid)
    for _ in range(40):
        time.sleep(0.1)
        now = status(pid)
        if abs(now[0] - previous[0]) < MIB:
            return now
        previous = now
    return previous


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("program")
    parser.add_argument("source", help="the source folder (for the stamp pictures)")
    parser.add_argument("out", help="the output folder for the screenshots and the picture")
    arguments = parser.parse_args()

    missing = missing_tools()
    if missing:
        print("e2e memory: missing %s (scripts/install-deps.sh test installs them)" % ", ".join(missing))
        return 77
    os.makedirs(arguments.out, exist_ok=True)
    desktop = Desktop()
    session = Session(desktop, os.path.abspath(arguments.program), arguments.source, arguments.out)
    # A photograph-sized picture, made by another program each time rather than kept (34 MiB).
    bitmap = os.path.join(session.work, "large.bmp")
    subprocess.run(["/usr/bin/convert", "-size", "%dx%d" % SIZE, "gradient:red-blue", "-type", "TrueColor",
                    "BMP3:" + bitmap], check=True)
    try:
        session.start()
        pid = session.process.pid
        before = settled(pid)
        session.click("Ouvrir")
        session.file_dialog("open", bitmap)
        wait_for("the picture to show on the page", lambda: page_shows(session), 20)
        after = settled(pid)
        peak = status(pid)[1]
        regions = page_sized_regions(pid)
        session.keep("opened")
        grown = (after[0] - before[0]) / PAGE_BYTES
        owned = (after[2] - before[2]) / PAGE_BYTES
        peaked = (peak - before[0]) / PAGE_BYTES
        shown = "; ".join("%x-%x with %.2f pages resident" % (start, end, resident / PAGE_BYTES)
                          for start, end, resident in regions)
        print("e2e memory: resident %.1f MiB before, %.1f MiB after opening (%.2f pages, %.2f of them the "
              "program's own memory), peak %.1f MiB (%.2f pages above before); page-sized regions: %s"
              % (before[0] / MIB, after[0] / MIB, grown, owned, peak / MIB, peaked, shown or "none"))
        # The program's own memory: the pages of the libraries and files that the dialog maps on its first
        # use (about a fifth of a page here) are no copy of the picture, and vary with the desktop.
        if owned > 1.25:
            raise Failed("opening grew the program's own memory by %.2f times the page's pixels, expected at "
                         "most 1.25" % owned)
        # Two copies side by side in one mapping would be one region holding two pages.
        if len(regions) != 1 or regions[0][2] > 1.25 * PAGE_BYTES:
            raise Failed("regions of the page's size resident after opening: %s, expected one page's"
                         % (shown or "none"))
        if peaked > 1.5:
            raise Failed("opening peaked %.2f times the page's pixels above the size before, expected at "
                         "most 1.5" % peaked)
    except Failed as failure:
        print("e2e memory: FAILED: %s" % failure)
        return 1
    finally:
        desktop.close()
        desktop.remove_home()
    print("e2e memory: opening cost the page's pixels once")
    return 0


def page_shows(session):
    """True once the page shows the picture's top row, red, where the blank page has its black frame."""
    return session.page_of(session.desktop.screenshot()).pixel(0, 0) == (255, 0, 0)


if __name__ == "__main__":
    sys.exit(main())
