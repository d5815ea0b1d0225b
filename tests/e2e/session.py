#!/usr/bin/python3
"""A user's whole session with Valdrine in a real X server, driven by the real pointer and keyboard.

    session.py PROGRAM SOURCE_DIR OUT_DIR [--update-reference] [--no-files]

--update-reference writes the start window's screenshot as the new reference (look at it before
committing it); --no-files leaves out opening and saving.

Starts an X server and a window manager of its own, starts PROGRAM as a user would and goes through one
session: look at the quit question and the about box; drag a benzene ring, a CH3 group and a double bond
onto the page; undo the last; erase across the ring; stamp "Fe" with the text tool; select a region and
move it; copy it and read it with xclip; open a BMP, stamp on it, save it; clear the page with Enter on
"Effacer"; close with the close box. Nothing may be left in the home folder.

The page is followed step by step in a model of its pixels, built from the stamp pictures the program
carries; after each step the page on screen must match it exactly, apart from the two controls that lie
over it (the selection rectangle and the eraser marker) and the glyphs of the stamped text, whose
rendering belongs to the fonts. The clipboard and the saved file are read back by other programs (xclip,
ImageMagick) and must match the model too. A screenshot of each step is kept in OUT_DIR, and the start
window is compared with tests/e2e/reference/start.png, allowing for font rendering only where text is.
Exits with 0 when everything went as expected, 77 when a tool is missing, 1 otherwise.
"""

import argparse
import collections
import os
import subprocess
import sys
import time

sys.dont_write_bytecode = True  # the source folder stays as it is
from desktop import SCREEN, Desktop, Failed, missing_tools, wait_for
from pixels import BLACK, WHITE, Picture, describe

YELLOW = (255, 255, 0)
PAGE_AT = (128, 8)  # the page's top-left corner in the window's client area
PAGE_SIZE = (481, 505)
PANEL_AT = (0, 8)  # the palette panel's, which holds the thumbnails and the tool buttons
MARKER_START = (160, 32)  # the eraser marker's first place, in page points
RECTANGLE_START = (128, 32, 1, 1)  # the selection rectangle at start, in page points

# Thumbnails of the palette: stamp picture name, place in the panel, size.
THUMBNAILS = {
    "benz": ((4, 339), (51, 51)),
    "ch3": ((12, 56), (34, 25)),
    "doubhor": ((4, 251), (26, 11)),
}

# Controls clicked, in the window's client area: left, top, width, height.
BUTTONS = {
    "Copier": (624, 8, 57, 25),
    "Coller": (624, 40, 57, 25),
    "Annuler": (624, 72, 57, 25),
    "Sauver": (624, 104, 57, 25),
    "Ouvrir": (624, 136, 57, 25),
    "Effacer": (624, 168, 57, 25),
    "Quitter": (624, 200, 57, 25),
    "A propos...": (624, 240, 57, 25),
    "Gomme": (8, 480, 25, 25),  # the tool buttons, panel (8, 472) and (40, 472)
    "Texte": (40, 480, 25, 25),
}

# Where the start window holds text, in the window's client area, each with a few pixels of room; the
# title bar's caption besides. There the reference is matched by the place and amount of its ink,
# elsewhere pixel for pixel.
TEXT_AREAS = [("caption %s" % name, (l + 3, t + 3, w - 6, h - 6)) for name, (l, t, w, h) in BUTTONS.items()
              if name not in ("Gomme", "Texte")] + [
    ("Morceaux", (20, 13, 67, 22)),
    ("edit box sup", (73, 481, 31, 25)),
]
TITLE_ROOM = 120  # the title bar's caption: all but this much at each end


def blank_page():
    """The page at start: white, with a one-pixel black frame."""
    page = Picture(*PAGE_SIZE)
    page.fill(0, 0, PAGE_SIZE[0], 1, BLACK)
    page.fill(0, PAGE_SIZE[1] - 1, PAGE_SIZE[0], 1, BLACK)
    page.fill(0, 0, 1, PAGE_SIZE[1], BLACK)
    page.fill(PAGE_SIZE[0] - 1, 0, 1, PAGE_SIZE[1], BLACK)
    return page


class WindowPlaces:
    """Points of the window's controls on the screen, from its client area's place (`client`)."""

    def screen(self, x, y):
        """A point of the window's client area on the screen."""
        return self.client[0] + x, self.client[1] + y

    def on_page(self, x, y):
        return self.screen(PAGE_AT[0] + x, PAGE_AT[1] + y)

    def centre_of(self, button):
        left, top, width, height = BUTTONS[button]
        return self.screen(left + width // 2, top + height // 2)


class Session(WindowPlaces):
    def __init__(self, desktop, program, source, out):
        self.desktop = desktop
        self.program = program
        self.source = source
        self.out = out
        self.step = 0
        self.page = blank_page()
        self.rectangle = RECTANGLE_START
        self.marker = None  # the eraser marker's top-left page point while it shows
        self.pen = BLACK  # the page's pen colour, which "Effacer" draws the frame with
        self.text_area = None  # where the stamped text is, until its pixels are taken into the model
        self.work = os.path.join(out, "work")
        os.makedirs(self.work, exist_ok=True)

    def stamp(self, name):
        return Picture.read(os.path.join(self.source, "resources", "stamps", name.upper() + ".bmp"))

    # Screenshots.

    def window_of(self, shot):
        """The window with its frame, cut out of a screenshot."""
        left, right, top, bottom = self.extents
        return shot.crop(self.client[0] - left, self.client[1] - top, self.client[2] + left + right,
                         self.client[3] + top + bottom)

    def keep(self, name, shot=None, whole_screen=False):
        """Keeps a screenshot of the window (or of the screen) for this step, and returns the screenshot."""
        shot = shot or self.desktop.screenshot()
        self.step += 1
        (shot if whole_screen else self.window_of(shot)).save_png(os.path.join(self.out, "%02d-%s.png"
                                                                                % (self.step, name)))
        return shot

    def page_of(self, shot):
        return shot.crop(self.client[0] + PAGE_AT[0], self.client[1] + PAGE_AT[1], self.page.width,
                         self.page.height)

    def overlays(self):
        """The page points covered by the controls over the page, and by text not yet in the model."""
        covered = []
        left, top, width, height = self.rectangle
        if width > 0 and height > 0:  # its dotted outline; its inside is clear
            covered += [(left, top, width, 1), (left, top + height - 1, width, 1), (left, top, 1, height),
                        (left + width - 1, top, 1, height)]
        if self.marker:
            covered.append((*self.marker, 10, 10))
        if self.text_area:
            covered.append(self.text_area)
        return covered

    def expect_page(self, what, timeout=5.0):
        """Waits until the page on screen is the model's; fails naming the pixels that differ."""
        seen = []

        def matches():
            shot = self.desktop.screenshot()
            seen[:] = [shot, self.page_of(shot).differences(self.page, self.overlays())]
            return not seen[1]

        try:
            wait_for(what, matches, timeout)
        except Failed:
            self.keep("failed")
            self.page_of(seen[0]).save_png(os.path.join(self.out, "page-seen.png"))
            self.page.save_png(os.path.join(self.out, "page-expected.png"))
            raise Failed("%s: the page differs from the expected one: %s" % (what, describe(seen[1])))
        return seen[0]

    def marker_shows_at(self, shot, x, y):
        """True when the eraser marker's yellow square with its black outline covers page (x, y) to
        (x + 9, y + 9)."""
        left, top = self.client[0] + PAGE_AT[0] + x, self.client[1] + PAGE_AT[1] + y
        square = shot.crop(left, top, 10, 10)
        inside = Picture(8, 8, fill=YELLOW)
        return not square.crop(1, 1, 8, 8).differences(inside) and all(
            square.pixel(i, j) == BLACK for i in range(10) for j in (0, 9)) and all(
            square.pixel(i, j) == BLACK for i in (0, 9) for j in range(10))

    # The session.

    def start(self):
        self.process = self.desktop.start([self.program], cwd=self.work)
        windows = wait_for("the program's window", lambda: self.desktop.windows_of(self.process.pid), 20)
        if len(windows) != 1:
            raise Failed("the program shows %d windows at start, expected 1" % len(windows))
        self.window = windows[0]
        name = self.desktop.window_name(self.window)
        if name != "Valdrine":
            raise Failed('the window is named "%s", expected "Valdrine"' % name)
        self.extents = wait_for("the window's frame", lambda: self.desktop.frame_extents(self.window))
        self.client = self.desktop.client_rectangle(self.window)
        frame_at = (self.client[0] - self.extents[0], self.client[1] - self.extents[2])
        if frame_at != (160, 110):
            raise Failed("the frame's top-left corner is at %s, expected (160, 110), centred" % (frame_at,))
        allowed = self.desktop.property(self.window, "_NET_WM_ALLOWED_ACTIONS")
        for action, wanted in (("MAXIMIZE_HORZ", False), ("MAXIMIZE_VERT", False), ("CLOSE", True),
                               ("RESIZE", True)):
            if (("_NET_WM_ACTION_" + action) in allowed) != wanted:
                raise Failed("the window manager %s %s, expected the opposite: %s"
                             % ("allows" if not wanted else "does not allow", action, allowed.strip()))
        shot = self.expect_page("the start page")
        # Settled: the same twice running, but for text (a caret may blink).
        previous = shot
        for _ in range(50):
            time.sleep(0.05)
            shot = self.desktop.screenshot()
            if not self.window_of(shot).differences(self.window_of(previous), self.text_rectangles()):
                break
            previous = shot
        return self.keep("start", shot)

    def text_rectangles(self):
        left, right, top, _ = self.extents
        width = self.client[2] + left + right
        areas = [(left + l, top + t, w, h) for _, (l, t, w, h) in TEXT_AREAS]
        return areas + [(TITLE_ROOM, 0, width - 2 * TITLE_ROOM, top)]

    def compare_with_reference(self, shot, reference_path, update):
        seen = self.window_of(shot)
        if update:
            os.makedirs(os.path.dirname(reference_path), exist_ok=True)
            seen.save_png(reference_path)
            return
        if not os.path.exists(reference_path):
            raise Failed("no reference screenshot %s: make it with --update-reference" % reference_path)
        reference = Picture.read(reference_path)
        areas = self.text_rectangles()
        outside = seen.differences(reference, areas)
        if outside:
            seen.save_png(os.path.join(self.out, "start-seen.png"))
            raise Failed("the start window differs from %s outside the text: %s" % (reference_path,
                                                                                    describe(outside)))
        names = [name for name, _ in TEXT_AREAS] + ["title"]
        for name, (left, top, width, height) in zip(names, areas):
            problem = text_differs(seen.crop(left, top, width, height), reference.crop(left, top, width, height))
            if problem:
                raise Failed("the start window's text %s differs from the reference: %s" % (name, problem))

    def drag_fragment(self, name, grip, drop):
        """Presses on a thumbnail at grip (inside it), drags it and lets go over page point drop."""
        (left, top), size = THUMBNAILS[name]
        start = self.screen(PANEL_AT[0] + left + grip[0], PANEL_AT[1] + top + grip[1])
        end = self.on_page(*drop)
        path = [(start[0] + (end[0] - start[0]) * i // 4, start[1] + (end[1] - start[1]) * i // 4)
                for i in range(1, 5)]
        self.desktop.drag(start, path)
        self.page.draw(self.stamp(name), drop[0] - grip[0], drop[1] - grip[1], "and")

    def click(self, button):
        self.desktop.click(*self.centre_of(button))

    def away(self):
        """The pointer rests where no control reacts to it or shows a tip: below the logo, off the window."""
        self.desktop.move(self.client[0] + self.client[2] + 40, self.client[1] + 300)

    def tool_button_look(self, button):
        left, top, width, height = BUTTONS[button]
        shot = self.desktop.screenshot()
        return shot.crop(self.client[0] + left, self.client[1] + top, width, height)

    def run(self, reference_path, update_reference, bitmap):
        shot = self.start()
        self.compare_with_reference(shot, reference_path, update_reference)
        up_look = {button: self.tool_button_look(button) for button in ("Gomme", "Texte")}
        self.boxes()

        # Three fragments dragged onto the page, each stamped by AND where it is let go.
        self.drag_fragment("benz", (25, 25), (100, 100))  # the ring at (75, 75) to (125, 125)
        self.keep("benzene", self.expect_page("a benzene ring dragged onto the page"))
        self.drag_fragment("ch3", (17, 12), (145, 100))  # touching the ring's right corner
        self.keep("ch3", self.expect_page("a CH3 group dragged onto the page"))
        before_bond = self.page.copy()
        self.drag_fragment("doubhor", (13, 5), (250, 200))
        self.keep("double-bond", self.expect_page("a double bond dragged onto the page"))

        # Undo takes back the double bond: the page as it was when the bond was picked up.
        self.click("Annuler")
        self.page = before_bond
        self.keep("undo", self.expect_page("Annuler after the double bond"))

        # The eraser: its marker shows at its first place, then follows the pointer, whitening a 10 x 10
        # square at each reported position, the pointer's pixel at the square's sixth column and row.
        self.click("Gomme")
        self.away()
        self.marker = MARKER_START
        wait_for("the eraser marker at its first place",
                 lambda: self.marker_shows_at(self.desktop.screenshot(), *self.marker))
        y = 100
        self.desktop.move(*self.on_page(58, y))
        time.sleep(0.03)
        self.desktop.press()
        for x in range(65, 136, 10):  # across the ring and into the CH3 group
            self.desktop.move(*self.on_page(x, y))
            wait_for("the eraser marker to follow the pointer to page point (%d, %d)" % (x, y),
                     lambda: self.marker_shows_at(self.desktop.screenshot(), x - 5, y - 5))
            self.page.fill(x - 5, y - 5, 10, 10, WHITE)
            self.marker = (x - 5, y - 5)
        self.pen = WHITE
        self.desktop.release()
        self.keep("erased", self.expect_page("an eraser stroke across the ring"))

        # The text tool raises the eraser; a click on the page stamps the edit box's "Fe" with its
        # white box's top-left corner at the click. The marker stays where the eraser left it.
        self.click("Texte")
        self.away()
        wait_for("the text button to go down",
                 lambda: self.tool_button_look("Texte").differences(up_look["Texte"]))
        wait_for("the eraser button to come up",
                 lambda: not self.tool_button_look("Gomme").differences(up_look["Gomme"]))
        text_at = (62, 128)
        self.desktop.click(*self.on_page(*text_at))
        self.text_area = (text_at[0] - 2, text_at[1] - 2, 42, 28)
        wait_for("the text to be stamped",
                 lambda: self.page_of(self.desktop.screenshot()).ink(*self.text_area)[0])
        shot = self.keep("text", self.expect_page("the text stamped"))
        self.check_text(self.page_of(shot), text_at)
        if not self.marker_shows_at(shot, *self.marker):
            raise Failed("the eraser marker left its last place %s when the text tool took over" % (self.marker,))
        self.page.draw(self.page_of(shot).crop(*self.text_area), *self.text_area[:2])  # the glyphs as drawn
        self.text_area = None
        self.click("Texte")  # off again, so that the selection's release stamps nothing
        self.away()
        wait_for("the text button to come up",
                 lambda: not self.tool_button_look("Texte").differences(up_look["Texte"]))

        # A left drag on the page drags out the selection rectangle from the press point.
        anchor, corner = (56, 56), (146, 150)
        self.desktop.drag(self.on_page(*anchor), [self.on_page(90, 90), self.on_page(120, 130),
                                                  self.on_page(*corner)])
        self.rectangle = (*anchor, corner[0] - anchor[0], corner[1] - anchor[1])
        shot = self.expect_page("the selection dragged out")
        self.check_rectangle(shot)
        self.keep("selected", shot)

        # A press on the rectangle puts the selection on the clipboard; dragging it and letting go puts
        # that picture where the rectangle's corner would have gone, by the page's copy mode, AND since
        # the last stamp. The place it came from stays; the rectangle too.
        region = self.page.crop(*self.rectangle)
        grip = (14, 84)
        drop = (100 + grip[0], 110 + grip[1])  # the copy at (100, 110), over part of the selection
        self.desktop.drag(self.on_page(anchor[0] + grip[0], anchor[1] + grip[1]),
                          [self.on_page(90, 170), self.on_page(105, 185), self.on_page(*drop)])
        self.expect_clipboard("the moved selection on the clipboard", region)
        self.page.draw(region, drop[0] - grip[0], drop[1] - grip[1], "and")
        self.keep("moved", self.expect_page("the selection moved"))

        # "Copier" puts the selection, as the page now has it, on the clipboard, which another program
        # reads.
        self.click("Copier")
        self.away()
        self.expect_clipboard("the copied selection read with xclip", self.page.crop(*self.rectangle))
        self.keep("copied")

        if bitmap:
            self.open_stamp_save(bitmap)
        self.clear_with_enter()
        self.close()

    def check_text(self, page, at):
        """The stamped text: dark glyphs in a box at the click, two letters wide, one line high."""
        count, box = page.ink(*self.text_area)
        problem = None
        if count < 20:
            problem = "%d dark pixels" % count
        elif not (at[0] <= box[0] <= at[0] + 4 and at[1] <= box[1] <= at[1] + 8):
            problem = "its ink begins at (%d, %d)" % box[:2]
        elif not (10 <= box[2] - box[0] and box[2] <= at[0] + 30 and 8 <= box[3] - box[1]
                  and box[3] <= at[1] + 20):
            problem = "its ink spans (%d, %d) to (%d, %d)" % box
        if problem:
            raise Failed('the text "Fe" stamped at page point %s shows %s, expected two letters 16 pixels '
                         "high from there" % (at, problem))

    def check_rectangle(self, shot):
        """The selection rectangle's outline is dotted black, its inside clear."""
        left, top, width, height = self.rectangle
        page = self.page_of(shot)
        ring = [(x, y) for x in range(left, left + width) for y in (top, top + height - 1)]
        ring += [(x, y) for y in range(top + 1, top + height - 1) for x in (left, left + width - 1)]
        dark = sum(1 for x, y in ring if page.pixel(x, y) == BLACK)
        light = sum(1 for x, y in ring if page.pixel(x, y) == WHITE)
        if dark < len(ring) // 4 or light < len(ring) // 8:
            raise Failed("the selection rectangle's outline has %d black and %d white of %d pixels, expected a "
                         "dotted line" % (dark, light, len(ring)))

    def expect_clipboard(self, what, expected):
        seen = []

        def matches():
            if "image/png" not in self.desktop.clipboard_targets():
                seen[:] = ["no image/png on the clipboard"]
                return False
            try:
                picture = Picture.read(self.desktop.clipboard("image/png"), "png")
            except ValueError as error:
                seen[:] = [str(error)]
                return False
            seen[:] = [describe(picture.differences(expected))]
            if seen[0] == "no difference":
                picture.save_png(os.path.join(self.out, "clipboard-%02d.png" % (self.step + 1)))
                return True
            return False

        try:
            wait_for(what, matches)
        except Failed:
            raise Failed("%s: %s" % (what, seen[0] if seen else "nothing read"))

    def boxes(self):
        """The quit question and the about box, each captioned with its own caption alone."""
        for button, caption, key in (("Quitter", "Fin d'utilisation", "Escape"), ("A propos...", "Copyright",
                                                                                  "Return")):
            self.click(button)
            box = wait_for('the box of "%s"' % button, self.others)[0]
            wait_for('the box of "%s" to take the focus' % button,
                     lambda: self.desktop.text("xdotool", "getwindowfocus").split() == [str(box)])
            self.keep("box-" + caption.split()[0].lower(), whole_screen=True)
            name = self.desktop.window_name(box)
            if name != caption:
                raise Failed('the box of "%s" is captioned "%s", expected "%s"' % (button, name, caption))
            self.desktop.key(key)
            wait_for('the box of "%s" to close after %s' % (button, key), lambda: not self.others())
        if self.process.poll() is not None:
            raise Failed("the program ended after Escape in the quit question")

    def clear_with_enter(self):
        """Tab from the edit box to "Effacer", the fifth control in tab order, and Enter presses it: the page
        is filled white and framed with the page's pen."""
        self.desktop.click(*self.screen(88, 493))  # the edit box sup
        for _ in range(5):
            self.desktop.key("Tab")
        self.desktop.key("Return")
        width, height = self.page.width, self.page.height
        self.page.fill(0, 0, width, height, WHITE)
        for left, top, w, h in ((0, 0, width, 1), (0, height - 1, width, 1), (0, 0, 1, height),
                                (width - 1, 0, 1, height)):
            self.page.fill(left, top, w, h, self.pen)
        self.keep("cleared", self.expect_page('"Effacer" pressed with Enter'))

    def others(self):
        """The program's visible windows besides the main window."""
        return [window for window in self.desktop.windows_of(self.process.pid) if window != self.window]

    def file_dialog(self, what, path):
        """Waits for the program's file dialog, types the full path into its file name box, which has the
        focus, and confirms with Enter. The dialog closes and leaves nothing on screen."""
        dialog = wait_for("the %s dialog" % what, self.others)[0]
        wait_for("the %s dialog to take the focus" % what,
                 lambda: self.desktop.text("xdotool", "getwindowfocus").split() == [str(dialog)])
        self.check_placement(what, dialog)
        self.keep(what + "-dialog", whole_screen=True)
        self.type_name(what, path)
        self.keep(what + "-typed", whole_screen=True)
        self.desktop.key("Return")
        wait_for("the %s dialog to close after Enter" % what, lambda: dialog not in self.others())
        try:
            wait_for("nothing of the dialog left", lambda: not self.others(), 2)
        except Failed:
            self.keep(what + "-left", whole_screen=True)
            raise Failed("after Enter in the %s dialog's name box the dialog closed but the windows %s (%s) "
                         "stayed on screen, expected none" % (what, self.others(), ", ".join(
                             '"%s"' % self.desktop.window_name(w) for w in self.others())))

    def type_name(self, what, path):
        """Types path into the dialog's name box until the box holds it. Under load, keys typed while the
        name's completion list comes up, a window of its own, may be lost before the list takes them on; so
        the box's text is selected whole, read back from the X selection that selecting sets, and typed again
        over the selection where it differs."""
        for _ in range(3):
            self.desktop.type(path)
            self.desktop.key("ctrl+a")
            try:
                wait_for("the %s dialog's name box to hold the path" % what,
                         lambda: self.desktop.text("xclip", "-selection", "primary", "-o") == path, 2)
                return
            except Failed:
                self.keep(what + "-mistyped", whole_screen=True)
        raise Failed("the %s dialog's name box holds %r after typing %r three times" % (
            what, self.desktop.text("xclip", "-selection", "primary", "-o"), path))

    def check_placement(self, what, dialog):
        """The dialog's frame stands centred across the screen with a third of the free height above it, from
        its first showing on."""
        seen = []

        def placed():
            extents = self.desktop.frame_extents(dialog)
            if not extents:
                return False
            left, right, top, bottom = extents
            x, y, width, height = self.desktop.client_rectangle(dialog)
            frame = (x - left, y - top, width + left + right, height + top + bottom)
            wanted = ((SCREEN[0] - frame[2]) // 2, (SCREEN[1] - frame[3]) // 3)
            seen[:] = [frame, wanted]
            return frame[:2] == wanted

        try:
            wait_for("the %s dialog's place" % what, placed, 2)
        except Failed:
            self.keep(what + "-placed", whole_screen=True)
            raise Failed("the %s dialog's frame %s stands at %s, expected %s" % (what, seen[0][2:], seen[0][:2],
                                                                              seen[1]))

    def open_stamp_save(self, bitmap):
        """Opens a BMP made by another program, stamps a ring on it, reaching past its right edge, and
        saves it; another program reads the saved file."""
        self.click("Ouvrir")
        self.file_dialog("open", bitmap)
        self.page = Picture.read(bitmap)  # the page takes the picture's size; the controls over it stay
        self.pen = BLACK  # the new picture's drawing state
        self.keep("opened", self.expect_page("the BMP opened"))
        self.drag_fragment("benz", (25, 25), (115, 45))  # the ring at (90, 20), cut off at x = 120
        self.keep("stamped", self.expect_page("a ring stamped on the opened BMP"))
        saved = os.path.join(self.work, "saved.bmp")
        self.click("Sauver")
        self.file_dialog("save", saved)
        picture = wait_for("the saved file", lambda: readable(saved))
        differences = picture.differences(self.page)
        if differences:
            raise Failed("the saved file %s differs from the page: %s" % (saved, describe(differences)))
        self.keep("saved")

    def close(self):
        """A double click on the caption does not maximise the window; the close box at the right of the
        title bar ends the program at once, with no question."""
        _, right, top, _ = self.extents
        self.desktop.move(self.client[0] + self.client[2] // 2, self.client[1] - top // 2)
        time.sleep(0.03)
        self.desktop.xdotool("click", "--repeat", 2, "--delay", 60, 1)
        time.sleep(0.3)  # the window manager would have maximised it by now
        state = self.desktop.property(self.window, "_NET_WM_STATE")
        if self.desktop.client_rectangle(self.window) != self.client or "MAXIMIZED" in state:
            self.keep("maximised")
            raise Failed("a double click on the caption maximised the window: %s, %s, expected %s"
                         % (self.desktop.client_rectangle(self.window), state.strip(), self.client))
        self.desktop.click(self.client[0] + self.client[2] + right - top // 2, self.client[1] - top // 2)
        try:
            code = self.process.wait(5)
        except subprocess.TimeoutExpired:
            self.keep("not-closed", whole_screen=True)
            shown = ", ".join('"%s"' % self.desktop.window_name(window)
                              for window in self.desktop.windows_of(self.process.pid))
            raise Failed("the close box did not end the program within 5 s; it shows %s" % shown)
        if code != 0:
            raise Failed("the program ended with code %d after the close box" % code)
        # The program keeps no settings and writes nothing but the pictures saved (in the working folder),
        # not even the state of Qt's file dialog.
        left = self.desktop.left_behind()
        if left:
            raise Failed("the program wrote files besides the saved picture: %s" % ", ".join(left))


def readable(path):
    try:
        return Picture.read(path) if os.path.getsize(path) > 0 else None
    except (OSError, ValueError):
        return None


def text_differs(seen, reference):
    """None when a text area holds text like the reference's: the same background colours, ink of about the
    same amount (antialiasing and hinting vary) and the same place within 3 pixels; else what differs.

    The background is taken row by row: a push button's face is a gradient, a colour a row, and the colour
    of the whole area that most pixels share was then a near tie between its top and bottom rows, which a
    single pixel of the glyphs' antialiasing decided."""

    def ink(area):
        backgrounds, marks = [], []
        for y in range(area.height):
            row = [area.pixel(x, y) for x in range(area.width)]
            background = collections.Counter(row).most_common(1)[0][0]
            backgrounds.append(background)
            marks += [(x, y) for x, colour in enumerate(row)
                      if max(abs(a - b) for a, b in zip(colour, background)) > 96]
        if not marks:
            return backgrounds, 0, None
        xs, ys = [x for x, _ in marks], [y for _, y in marks]
        return backgrounds, len(marks), (min(xs), min(ys), max(xs), max(ys))

    (background, count, box), (background_wanted, count_wanted, box_wanted) = ink(seen), ink(reference)
    for y, (colour, wanted) in enumerate(zip(background, background_wanted)):
        if colour != wanted:
            return "background %s in its row %d, expected %s" % (tuple(colour), y, tuple(wanted))
    if (count == 0) != (count_wanted == 0) or not (0.6 * count_wanted <= count <= 1.6 * count_wanted):
        return "%d pixels of ink, expected about %d" % (count, count_wanted)
    if box and any(abs(a - b) > 3 for a, b in zip(box, box_wanted)):
        return "ink from %s to %s, expected from %s to %s" % (box[:2], box[2:], box_wanted[:2], box_wanted[2:])
    return None


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("program")
    parser.add_argument("source", help="the source folder (for the stamp pictures and the test files)")
    parser.add_argument("out", help="the output folder for the screenshots")
    parser.add_argument("--update-reference", action="store_true",
                        help="write the start window's screenshot as the new reference")
    parser.add_argument("--no-files", action="store_true", help="leave out opening and saving")
    arguments = parser.parse_args()

    missing = missing_tools()
    if missing:
        print("e2e: missing %s (scripts/install-deps.sh test installs them)" % ", ".join(missing))
        return 77
    os.makedirs(arguments.out, exist_ok=True)
    for name in os.listdir(arguments.out):
        if name.endswith(".png"):
            os.remove(os.path.join(arguments.out, name))
    here = os.path.dirname(os.path.abspath(__file__))
    bitmap = None if arguments.no_files else os.path.join(here, "data", "colours.bmp")
    started = time.monotonic()
    desktop = Desktop()
    session = Session(desktop, os.path.abspath(arguments.program), arguments.source, arguments.out)
    try:
        session.run(os.path.join(here, "reference", "start.png"), arguments.update_reference, bitmap)
    except Failed as failure:
        print("e2e: FAILED after %d steps: %s" % (session.step, failure))
        print("e2e: screenshots in %s" % arguments.out)
        return 1
    finally:
        program = getattr(session, "process", None)
        desktop.close()
        if program is not None and program.stdout:
            said = program.stdout.read().decode(errors="replace").strip()
            if said:
                print("e2e: the program's output:\n" + said)
        desktop.remove_home()
    print("e2e: the whole session went as expected in %.1f s; screenshots in %s"
          % (time.monotonic() - started, arguments.out))
    return 0


if __name__ == "__main__":
    sys.exit(main())
