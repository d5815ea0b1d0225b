#!/usr/bin/python3
"""A user's steps with Valdrine in a Wayland session (a headless sway with Xwayland), through Xwayland and
natively.

    wayland_session.py PROGRAM POINTER SOURCE_DIR OUT_DIR

POINTER is our virtual_pointer, which gives sway's seat the pointer that a headless compositor lacks.

Starts one sway and runs PROGRAM in it three times, as a user's desktop would start it:
- left to choose, with both DISPLAY and WAYLAND_DISPLAY set: it must run through Xwayland, its window asking
  for no maximise;
- with WAYLAND_DISPLAY only: natively;
- with QT_QPA_PLATFORM=wayland beside both: natively, as the user chose (only the window is looked at).
Each time the program says nothing.
In the first two, a picture with transparent pixels offered by wl-copy is pasted with "Coller" and must
show exactly, its transparent pixels white; a fragment dragged from the palette is stamped where it is let
go; a selection dragged out and then dragged by its rectangle lands where it is let go, and wl-paste reads
it; "Copier" gives wl-paste the page's pixels; a right press on the page opens the context menu at the
pointer, whose "Coller" pastes. The page on screen is followed in a model of its pixels (the one of the X11
session) and must match it exactly after each step. The window is closed as its close box does, and the
program must end with 0. A screenshot of each step is kept in OUT_DIR.
Exits with 0 when everything went as expected, 77 when a tool is missing, 1 otherwise.
"""

import os
import subprocess
import sys
import time

sys.dont_write_bytecode = True  # the source folder stays as it is
here = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(here, ".."))
from desktop import Failed, wait_for
from pixels import WHITE, Picture, describe
from session import PAGE_AT, PAGE_SIZE, PANEL_AT, RECTANGLE_START, THUMBNAILS, WindowPlaces, blank_page
from sway import SCREEN, Sway, missing_tools

MWM_FUNCTIONS, MWM_FUNC_MAXIMIZE = 1, 16  # the Motif hints' flag for the functions field, and its bit
AWAY = (652, 360)  # in the client area: below the buttons, above the logo, clear of the page
MENU_ITEMS = 7  # "Copier", "Coller", "Annuler", "Sauver", "Ouvrir", "Effacer", "Quitter"


class Run(WindowPlaces):
    """One start of the program in the session, and what the user does with its window."""

    def __init__(self, sway, program, source, out, name):
        self.sway = sway
        self.program = program
        self.source = source
        self.out = out
        self.name = name
        self.step = 0
        self.page = blank_page()
        self.rectangle = RECTANGLE_START
        self.work = os.path.join(out, name + "-work")
        os.makedirs(self.work, exist_ok=True)

    # Places.

    def page_of(self, shot):
        return shot.crop(self.client[0] + PAGE_AT[0], self.client[1] + PAGE_AT[1], *PAGE_SIZE)

    def away(self):
        """The pointer rests where nothing reacts to it, its picture clear of the page (sway draws it into
        the screenshots); within the window, as leaving it and coming back can cost Xwayland the next
        press."""
        self.sway.move(*self.screen(AWAY[0], AWAY[1]))

    # Screenshots and the model.

    def keep(self, what, shot=None):
        shot = shot or self.sway.screenshot()
        self.step += 1
        left, top, width, height = self.client
        shot.crop(left - 8, top - 32, width + 16, height + 40).save_png(
            os.path.join(self.out, "%s-%02d-%s.png" % (self.name, self.step, what)))
        return shot

    def overlays(self):
        left, top, width, height = self.rectangle
        if width <= 0 or height <= 0:
            return []
        return [(left, top, width, 1), (left, top + height - 1, width, 1), (left, top, 1, height),
                (left + width - 1, top, 1, height)]

    def expect_page(self, what, name, timeout=5.0):
        """Waits until the page on screen is the model's, and keeps the screenshot under the given name;
        fails naming the pixels that differ."""
        seen = []

        def matches():
            shot = self.sway.screenshot()
            seen[:] = [shot, self.page_of(shot).differences(self.page, self.overlays())]
            return not seen[1]

        try:
            wait_for(what, matches, timeout)
        except Failed:
            self.keep("failed", seen[0])
            self.page_of(seen[0]).save_png(os.path.join(self.out, "%s-page-seen.png" % self.name))
            self.page.save_png(os.path.join(self.out, "%s-page-expected.png" % self.name))
            raise Failed("%s: the page differs from the expected one: %s" % (what, describe(seen[1])))
        return self.keep(name, seen[0])

    def expect_clipboard(self, what, expected):
        seen = []

        def matches():
            if "image/png" not in self.sway.clipboard_types():
                seen[:] = ["no image/png on the clipboard: %s" % " ".join(self.sway.clipboard_types())]
                return False
            try:
                picture = Picture.read(self.sway.clipboard("image/png"), "png")
            except ValueError as error:
                seen[:] = [str(error)]
                return False
            seen[:] = [describe(picture.differences(expected))]
            return not picture.differences(expected)

        try:
            wait_for(what, matches)
        except Failed:
            raise Failed("%s: %s" % (what, seen[0] if seen else "nothing read"))

    # The steps.

    def start(self, environment, shell):
        """Starts the program; its one window shows, named "Valdrine", in the given shell, and takes the
        focus; the page shows blank in its frame."""
        self.process = self.sway.start([self.program], environment, cwd=self.work)
        seen = []

        def settled():
            """The focused windows, once they stand where they stood a moment ago (sway floats and centres
            a window after it has shown)."""
            time.sleep(0.05)
            views = [view for view in self.sway.views_of(self.process.pid) if view.focused]
            seen[:] = [[view.client for view in views]] + seen[:1]
            return views if views and len(seen) == 2 and seen[0] == seen[1] else None

        views = wait_for("the program's window", settled, 20)
        if len(views) != 1:
            raise Failed("the program shows %d windows at start, expected 1" % len(views))
        view = views[0]
        if view.name != "Valdrine":
            raise Failed('the window is named "%s", expected "Valdrine"' % view.name)
        if view.shell != shell:
            raise Failed("the window runs in %s, expected %s" % (view.shell, shell))
        self.view, self.client = view, view.client
        left, top, width, height = self.client
        if left < 0 or top < 0 or left + width > SCREEN[0] or top + height > SCREEN[1]:
            raise Failed("the window's client area %s reaches off the screen" % (self.client,))
        self.expect_page("the blank page at start", "start")

    def refuses_maximise(self):
        """Through Xwayland the window asks the window manager for a frame without maximise."""
        hints = self.sway.x_property(self.view.x_window, "_MOTIF_WM_HINTS")
        fields = [int(field, 0) for field in hints.partition("=")[2].split(",") if field.strip()]
        if not fields or not fields[0] & MWM_FUNCTIONS or fields[1] & MWM_FUNC_MAXIMIZE:
            raise Failed("the window's Motif hints allow maximise: %s" % hints.strip())

    def paste_offered_picture(self):
        """A picture with an alpha channel offered by another program pastes at the page's corner, exactly,
        its transparent pixels white (the copy mode is the plain copy at start)."""
        path = os.path.join(here, "data", "see-through.png")
        with open(path, "rb") as picture:
            self.sway.offer("image/png", picture.read())
        flattened = flattened_on_white(path)
        if flattened.pixel(38, 21) != WHITE:
            raise Failed("ImageMagick does not flatten %s onto white" % path)
        self.sway.click(*self.centre_of("Coller"))
        self.away()
        self.page.draw(flattened, 0, 0)
        self.expect_page("a picture from wl-copy pasted", "pasted")

    def drag_fragment(self, name, grip, drop):
        """Presses on a thumbnail at grip, drags it and lets go over page point drop: stamped by AND."""
        (left, top), _ = THUMBNAILS[name]
        start = self.screen(PANEL_AT[0] + left + grip[0], PANEL_AT[1] + top + grip[1])
        end = self.on_page(*drop)
        self.sway.drag(start, [(start[0] + (end[0] - start[0]) * i // 4, start[1] + (end[1] - start[1]) * i // 4)
                               for i in range(1, 5)])
        self.away()
        stamp = Picture.read(os.path.join(self.source, "resources", "stamps", name.upper() + ".bmp"))
        self.page.draw(stamp, drop[0] - grip[0], drop[1] - grip[1], "and")
        self.expect_page("a fragment dragged onto the page", "stamped")

    def select_and_move(self, anchor, corner, grip, drop):
        """A left drag on the page drags out the selection rectangle; a drag of the rectangle puts the
        selection on the clipboard and draws it where the rectangle's corner would go, by AND (the copy
        mode since the last stamp)."""
        self.sway.drag(self.on_page(*anchor), [self.on_page((anchor[0] + corner[0]) // 2, anchor[1] + 10),
                                               self.on_page(*corner)])
        self.away()
        self.rectangle = (*anchor, corner[0] - anchor[0], corner[1] - anchor[1])
        self.expect_page("the selection dragged out", "selected")
        region = self.page.crop(*self.rectangle)
        self.sway.drag(self.on_page(anchor[0] + grip[0], anchor[1] + grip[1]),
                       [self.on_page(drop[0] - 20, drop[1] - 10), self.on_page(*drop)])
        self.away()
        self.expect_clipboard("the moved selection read with wl-paste", region)
        self.page.draw(region, drop[0] - grip[0], drop[1] - grip[1], "and")
        self.expect_page("the selection moved", "moved")

    def copy(self):
        """"Copier" puts the selection as the page now has it on the clipboard."""
        self.sway.click(*self.centre_of("Copier"))
        self.away()
        self.expect_clipboard("the copied selection read with wl-paste", self.page.crop(*self.rectangle))

    def paste_from_context_menu(self, at):
        """A right press on the page opens the context menu with its corner at the pointer; its second item,
        "Coller", pastes the clipboard's picture at the page's corner by the current copy mode (AND)."""
        point = self.on_page(*at)
        self.sway.click(*point, button=3)
        self.away()
        try:
            shot = wait_for("the context menu", lambda: self.menu_at(point), 5)
        except Failed:
            self.keep("no-menu")
            raise
        self.keep("context-menu", shot[0])
        left, top, width, height = shot[1]
        self.sway.click(left + width // 2, top + height * 3 // (2 * MENU_ITEMS))
        self.away()
        wait_for("the context menu to close", lambda: not self.menu_at(point), 5)
        self.page.draw(self.page.crop(*self.rectangle), 0, 0, "and")
        self.expect_page("Coller from the context menu", "menu-pasted")

    def menu_at(self, point):
        """The screenshot and the menu's box (left, top, width, height) when a menu's border has its
        corner at point, over the page; else None."""
        shot = self.sway.screenshot()
        border = shot.pixel(*point)
        page_point = (point[0] - self.client[0] - PAGE_AT[0], point[1] - self.client[1] - PAGE_AT[1])
        if border == self.page.pixel(*page_point):
            return None
        width = next((n for n in range(1, 400) if shot.pixel(point[0] + n, point[1]) != border), 400)
        height = next((n for n in range(1, 400) if shot.pixel(point[0], point[1] + n) != border), 400)
        return (shot, (*point, width, height)) if width > 40 and height > MENU_ITEMS * 12 else None

    def close(self):
        """Closing the window, as its close box does, ends the program with 0; it has said nothing."""
        self.sway.close_window(self.process.pid)
        try:
            code = self.process.wait(5)
        except subprocess.TimeoutExpired:
            self.keep("not-closed")
            raise Failed("the program did not end within 5 s of its window's closing")
        said = self.process.stdout.read().decode(errors="replace").strip()
        if code != 0:
            raise Failed("the program ended with code %d: %s" % (code, said))
        if said:
            raise Failed("the program said: %s" % said)

    def user_steps(self):
        self.paste_offered_picture()
        self.drag_fragment("benz", (25, 25), (150, 110))  # the ring at (125, 85) to (175, 135)
        self.select_and_move(anchor=(110, 70), corner=(190, 150), grip=(40, 40), drop=(190, 160))
        self.copy()
        self.paste_from_context_menu((60, 300))


def flattened_on_white(path):
    """A picture file's pixels laid on white, by ImageMagick."""
    return Picture.from_ppm(subprocess.run(["/usr/bin/convert", path, "-background", "white", "-flatten",
                                            "-depth", "8", "ppm:-"], stdout=subprocess.PIPE, check=True).stdout)


def main():
    if len(sys.argv) != 5:
        print(__doc__)
        return 2
    program, pointer, source, out = (os.path.abspath(argument) for argument in sys.argv[1:])
    missing = missing_tools()
    if missing:
        print("wayland: missing %s (scripts/install-deps.sh test installs them)" % ", ".join(missing))
        return 77
    os.makedirs(out, exist_ok=True)
    for name in os.listdir(out):
        if name.endswith(".png"):
            os.remove(os.path.join(out, name))
    started = time.monotonic()
    sway = None
    run = None
    try:
        sway = Sway(pointer)
        display = sway.display
        runs = [("xwayland", {"DISPLAY": display}, "xwayland", True),
                ("native", {}, "xdg_shell", True),
                ("chosen", {"DISPLAY": display, "QT_QPA_PLATFORM": "wayland"}, "xdg_shell", False)]
        for name, environment, shell, with_steps in runs:
            run = Run(sway, program, source, out, name)
            run.start(environment, shell)
            if shell == "xwayland":
                run.refuses_maximise()
            if with_steps:
                run.user_steps()
            run.close()
    except Failed as failure:
        where = "in the %s run after %d steps" % (run.name, run.step) if run else "at the start of sway"
        print("wayland: FAILED %s: %s" % (where, failure))
        if sway:
            print("wayland: sway said:\n" + sway.said())
        print("wayland: screenshots in %s" % out)
        return 1
    finally:
        if sway:
            sway.close()
    print("wayland: the three runs went as expected in %.1f s; screenshots in %s"
          % (time.monotonic() - started, out))
    return 0


if __name__ == "__main__":
    sys.exit(main())
