#!/usr/bin/python3
"""A user's session with the Windows build of Valdrine under Wine, in a real X server of its own.

    wine-session.py FOLDER [OUT_DIR]

FOLDER is the program's folder (the unpacked zip, with valdrine.exe in it) or the folder in which
scripts/package-windows.sh left valdrine-*-win64.zip, which is then unpacked first. The screenshots of
each step go to OUT_DIR (default FOLDER/session).

In a fresh Wine prefix, with the faces that Windows itself has (Wine's own, as Windows has them in its
Fonts folder), and an X server and window manager of our own (tests/e2e/desktop.py), it starts
valdrine.exe as a user would and goes through one session with the real pointer and keyboard: drag a
benzene ring and a double bond onto the page, "Annuler" the last; drag out a selection and "Copier" it,
which a Linux program reads through Wine's clipboard bridge (xclip); "Coller" a picture that a Linux
program put on the clipboard; "Sauver" through the program's dialog, with a typed name, the file then read
by ImageMagick; "Ouvrir" a BMP that ImageMagick wrote, through the dialog; then "Quitter". The page on
screen is followed in a model of its pixels (tests/e2e/session.py) and must match it exactly after each
step. Afterwards HKEY_CURRENT_USER\Software holds no key of Qt's or of the program's, nor any new key, and
nothing is new in the Wine user's profile folders.
Exits with 0 when everything went as expected, 77 when a tool is missing, 1 otherwise.
"""

import argparse
import glob
import os
import shutil
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE = os.path.dirname(os.path.dirname(HERE))
sys.dont_write_bytecode = True  # the source folder stays as it is
sys.path.insert(0, os.path.join(SOURCE, "tests", "e2e"))
from desktop import SCREEN, Desktop, Failed, missing_tools, wait_for  # noqa: E402
from pixels import Picture, describe  # noqa: E402
from session import BUTTONS, Session  # noqa: E402

# Debian's Wine looks for the faces it ships (its MS Sans Serif, Tahoma...) only in the prefix's
# Fonts folder, where Windows keeps its own.
WINE_FONTS = "/usr/share/wine/fonts"
# The folder of the pictures, outside the Wine user's profile, so that the profile can be checked whole.
PICTURES = ("dessins", "C:/dessins")
# How the names of Qt's or the program's keys begin, anywhere under HKEY_CURRENT_USER\Software.
OURS = ("qt", "valdrine")


class WineSession(Session):
    """The session of tests/e2e/session.py, with the program started under Wine."""

    def __init__(self, desktop, program, out):
        super().__init__(desktop, program, SOURCE, out)
        self.prefix = desktop.environment["WINEPREFIX"]
        self.pictures = os.path.join(self.prefix, "drive_c", PICTURES[0])

    def wine(self, *command, timeout=60):
        return subprocess.run(["wine", *command], env=self.desktop.environment, stdout=subprocess.PIPE,
                              stderr=subprocess.DEVNULL, timeout=timeout, check=False)

    def new_prefix(self):
        """A prefix as wineboot makes it, with the faces Windows has in its Fonts folder."""
        subprocess.run(["wineboot", "-i"], env=self.desktop.environment, stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL, timeout=120, check=True)
        subprocess.run(["wineserver", "-w"], env=self.desktop.environment, timeout=120, check=True)
        fonts = os.path.join(self.prefix, "drive_c", "windows", "Fonts")
        for face in glob.glob(os.path.join(WINE_FONTS, "*")):
            shutil.copy(face, fonts)
        os.makedirs(self.pictures)

    def profile(self):
        """Every file and folder of the Wine users' profiles."""
        users = os.path.join(self.prefix, "drive_c", "users")
        found = set()
        for folder, folders, files in os.walk(users):
            found |= {os.path.relpath(os.path.join(folder, name), users) + "/" for name in folders}
            found |= {os.path.relpath(os.path.join(folder, name), users) for name in files}
        return found

    def user_keys(self):
        """Every key under HKEY_CURRENT_USER\\Software."""
        said = self.wine("reg", "query", "HKCU\\Software", "/s").stdout.decode(errors="replace")
        return {line.strip() for line in said.splitlines() if line.startswith("HKEY_")}

    # The session.

    def start(self):
        self.process = self.desktop.start(["wine", self.program], cwd=os.path.dirname(self.program))
        self.window = wait_for("the program's window", lambda: self.named("Valdrine"), 60)[0]
        self.extents = wait_for("the window's frame", lambda: self.desktop.frame_extents(self.window))
        self.client = self.desktop.client_rectangle(self.window)
        shot = self.keep("start", self.expect_page("the start page"))
        self.check_captions(shot)

    def check_captions(self, shot):
        """Each push button's caption is drawn in the layout's 11-pixel face, whose letters, ascenders and
        descenders together, are at most that high, and inside the button with air on both sides. (Windows'
        own MS Sans Serif, a bitmap, came in its 10-point size there, 13 pixels high, and clipped
        "A propos..." at both ends.)"""
        face, air = 11, 3  # the frame's pixel and two more
        for name, (left, top, width, height) in BUTTONS.items():
            if name in ("Gomme", "Texte"):
                continue
            count, box = shot.crop(self.client[0] + left, self.client[1] + top, width, height).ink(
                2, 2, width - 4, height - 4)
            if not count or box[3] - box[1] + 1 > face or box[0] < air or box[2] > width - 1 - air:
                raise Failed('the caption "%s" is not drawn whole in the 11-pixel face in its %d x %d button: '
                             "its ink spans %s" % (name, width, height, "nothing" if not count else
                                                   "(%d, %d) to (%d, %d)" % box))

    def named(self, title):
        found = self.desktop.text("xdotool", "search", "--onlyvisible", "--name", "^%s$" % title)
        return [int(line) for line in found.split()]

    def others(self):
        """The program's visible windows besides the main window (Wine names the launcher's process)."""
        return [window for window in self.desktop.windows_of(self.process.pid) if window != self.window]

    def type_name(self, what, path):
        """Types path into the dialog's name box. A Windows program's selection is not the X selection, so
        the box's text is not read back as the Linux session reads it."""
        self.desktop.type(path)

    def check_placement(self, what, dialog):
        """The dialog's frame stands centred across the screen and whole on it. How high it stands comes
        from the frame that the program is told of, which under Wine is Wine's idea of a frame, not the
        window manager's: that the Linux session checks."""
        seen = []

        def placed():
            extents = self.desktop.frame_extents(dialog)
            if not extents:
                return False
            left, right, top, bottom = extents
            x, y, width, height = self.desktop.client_rectangle(dialog)
            seen[:] = [(x - left, y - top, width + left + right, height + top + bottom)]
            frame = seen[0]
            return (frame[0] == (SCREEN[0] - frame[2]) // 2 and 0 <= frame[1]
                    and frame[1] + frame[3] <= SCREEN[1])

        try:
            wait_for("the %s dialog's place" % what, placed, 2)
        except Failed:
            self.keep(what + "-placed", whole_screen=True)
            raise Failed("the %s dialog's frame %s stands at %s, expected centred across the screen and whole "
                         "on it" % (what, seen[0][2:] if seen else "?", seen[0][:2] if seen else "?"))

    def expect_clipboard(self, what, expected):
        """Waits until the clipboard holds the expected picture, read by xclip as PNG or else as BMP."""
        seen = []

        def matches():
            targets = self.desktop.clipboard_targets()
            kinds = [kind for kind in ("png", "bmp") if "image/" + kind in targets]
            if not kinds:
                seen[:] = ["no image/png or image/bmp among %s" % targets]
                return False
            try:
                picture = Picture.read(self.desktop.clipboard("image/" + kinds[0]), kinds[0])
            except ValueError as error:
                seen[:] = [str(error)]
                return False
            seen[:] = ["read as image/%s: %s" % (kinds[0], describe(picture.differences(expected)))]
            return seen[0].endswith("no difference")

        try:
            wait_for(what, matches, 10)
        except Failed:
            raise Failed("%s: %s" % (what, seen[0] if seen else "nothing read"))
        return seen[0]

    def run_session(self):
        self.start()

        # Stamped where the pointer lets go; "Annuler" takes back the last stamp only.
        self.drag_fragment("benz", (25, 25), (100, 100))  # the ring at (75, 75) to (125, 125)
        self.keep("benzene", self.expect_page("a benzene ring dragged onto the page"))
        before_bond = self.page.copy()
        self.drag_fragment("doubhor", (13, 5), (250, 200))
        self.keep("double-bond", self.expect_page("a double bond dragged onto the page"))
        self.click("Annuler")
        self.page = before_bond
        self.keep("undo", self.expect_page("Annuler after the double bond"))

        # A selection dragged out over the ring, copied with "Copier" and read by xclip.
        anchor, corner = (60, 62), (140, 138)
        self.desktop.drag(self.on_page(*anchor), [self.on_page(90, 90), self.on_page(120, 120),
                                                  self.on_page(*corner)], pause=0.05)
        self.rectangle = (*anchor, corner[0] - anchor[0], corner[1] - anchor[1])
        self.keep("selected", self.expect_page("the selection dragged out"))
        self.click("Copier")
        self.away()
        how = self.expect_clipboard("the copied selection read with xclip", self.page.crop(*self.rectangle))
        self.keep("copied")
        print("wine-session: the copied selection, %s" % how)

        # A picture that ImageMagick made, put on the clipboard by xclip: "Coller" draws it at the page's
        # top-left corner, by AND since the last stamp.
        pasted = os.path.join(self.work, "pasted.png")
        subprocess.run(["/usr/bin/convert", "-size", "48x36", "xc:white", "-fill", "black", "-draw",
                        "polygon 6,4 44,4 6,31", "-type", "TrueColor", "PNG24:" + pasted], check=True)
        offering = self.desktop.start(["xclip", "-quiet", "-selection", "clipboard", "-t", "image/png", "-i",
                                       pasted])
        wait_for("xclip to offer the picture", lambda: "image/png" in self.desktop.clipboard_targets())
        self.click("Coller")
        self.away()
        self.page.draw(Picture.read(pasted), 0, 0, "and")
        self.keep("pasted", self.expect_page('"Coller" of the picture that xclip offers'))
        offering.terminate()

        # "Sauver", a name typed in the dialog; ImageMagick reads the file.
        self.click("Sauver")
        self.file_dialog("save", PICTURES[1] + "/page.bmp")
        saved = os.path.join(self.pictures, "page.bmp")
        picture = wait_for("the saved file", lambda: readable(saved), 10)
        differences = picture.differences(self.page)
        if differences:
            raise Failed("the saved file %s differs from the page: %s" % (saved, describe(differences)))
        kind = subprocess.run(["/usr/bin/identify", "-format", "%m %wx%h", saved], stdout=subprocess.PIPE,
                              check=True).stdout.decode()
        if kind.split()[0] not in ("BMP", "BMP3") or kind.split()[1] != "%dx%d" % (self.page.width, self.page.height):
            raise Failed("ImageMagick's identify takes the saved file for %s, expected a BMP of %dx%d"
                         % (kind, self.page.width, self.page.height))

        # "Ouvrir" of a BMP that ImageMagick wrote (tests/e2e/data/make_colours.sh).
        shutil.copy(os.path.join(SOURCE, "tests", "e2e", "data", "colours.bmp"), self.pictures)
        self.click("Ouvrir")
        self.file_dialog("open", PICTURES[1] + "/colours.bmp")
        self.page = Picture.read(os.path.join(self.pictures, "colours.bmp"))
        self.keep("opened", self.expect_page("the BMP opened"))

        # "Quitter" asks first; Enter confirms, and the program ends.
        self.click("Quitter")
        box = wait_for('the box of "Quitter"', self.others)[0]
        wait_for('the box of "Quitter" to take the focus',
                 lambda: self.desktop.text("xdotool", "getwindowfocus").split() == [str(box)])
        self.keep("quit-question", whole_screen=True)
        self.desktop.key("Return")
        try:
            code = self.process.wait(20)
        except subprocess.TimeoutExpired:
            self.keep("not-ended", whole_screen=True)
            raise Failed("the program did not end within 20 s of confirming \"Quitter\"")
        if code != 0:
            raise Failed("the program ended with code %d after \"Quitter\"" % code)

    def check_nothing_kept(self, profile_before, keys_before):
        """No key of Qt's or the program's, no new key at all, nothing new in the profiles."""
        subprocess.run(["wineserver", "-w"], env=self.desktop.environment, timeout=60, check=True)
        found = self.wine("reg", "query", "HKCU\\Software\\QtProject")
        if found.returncode == 0:
            raise Failed("the registry holds HKEY_CURRENT_USER\\Software\\QtProject: %s"
                         % found.stdout.decode(errors="replace").strip())
        keys = self.user_keys()
        ours = sorted(key for key in keys if any(part.lower().startswith(OURS) for part in key.split("\\")))
        new = sorted(keys - keys_before)
        if ours or new:
            raise Failed("HKEY_CURRENT_USER\\Software holds keys of Qt's or the program's (%s) or new ones "
                         "(%s)" % (", ".join(ours) or "none", ", ".join(new) or "none"))
        written = sorted(self.profile() - profile_before)
        if written:
            raise Failed("the session wrote in the Wine user's profile: %s" % ", ".join(written))
        print("wine-session: no key of Qt's or the program's, no new key under HKEY_CURRENT_USER\\Software, "
              "nothing new in the profile (%d keys, %d files and folders)"
              % (len(keys), len(profile_before)))


def readable(path):
    try:
        return Picture.read(path) if os.path.getsize(path) > 0 else None
    except (OSError, ValueError):
        return None


def program_in(folder, scratch):
    """valdrine.exe in the folder, or in the zip the folder holds, unpacked into scratch."""
    if os.path.isfile(os.path.join(folder, "valdrine.exe")):
        return os.path.join(folder, "valdrine.exe")
    zips = glob.glob(os.path.join(folder, "valdrine-*-win64.zip"))
    if len(zips) != 1:
        raise Failed("%s holds neither valdrine.exe nor one valdrine-*-win64.zip" % folder)
    subprocess.run(["unzip", "-q", zips[0], "-d", scratch], check=True)
    found = glob.glob(os.path.join(scratch, "*", "valdrine.exe"))
    if len(found) != 1:
        raise Failed("%s holds no folder with valdrine.exe" % zips[0])
    return found[0]


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("folder", help="the program's folder, or the folder holding the zip")
    parser.add_argument("out", nargs="?", help="the output folder for the screenshots")
    arguments = parser.parse_args()
    folder = os.path.abspath(arguments.folder)
    out = os.path.abspath(arguments.out or os.path.join(folder, "session"))

    missing = missing_tools() + [tool for tool in ("wine", "wineboot", "wineserver", "unzip", "/usr/bin/identify")
                                 if not shutil.which(tool)]
    if missing:
        print("wine-session: missing %s (scripts/install-deps.sh windows-check installs them)" % ", ".join(missing))
        return 77
    os.makedirs(out, exist_ok=True)
    for name in os.listdir(out):
        if name.endswith(".png"):
            os.remove(os.path.join(out, name))
    started = time.monotonic()
    scratch = tempfile.mkdtemp(prefix="valdrine-wine-session-")
    desktop = Desktop()
    # The Windows build runs on its own platform; Mono and Gecko, which it does not need, are not offered.
    desktop.environment.pop("QT_QPA_PLATFORM")
    desktop.environment.update(WINEPREFIX=os.path.join(desktop.home, "prefix"), WINEDEBUG="-all",
                               WINEDLLOVERRIDES="mscoree,mshtml=")
    session = None
    try:
        session = WineSession(desktop, program_in(folder, scratch), out)
        session.new_prefix()
        profile, keys = session.profile(), session.user_keys()
        prepared = time.monotonic()
        session.run_session()
        session.check_nothing_kept(profile, keys)
    except Failed as failure:
        print("wine-session: FAILED after %d steps: %s" % (session.step if session else 0, failure))
        print("wine-session: screenshots in %s" % out)
        return 1
    finally:
        program = getattr(session, "process", None)
        subprocess.run(["wineserver", "-k"], env=desktop.environment, stderr=subprocess.DEVNULL, check=False)
        desktop.close()
        if program is not None and program.stdout:
            said = program.stdout.read().decode(errors="replace").strip()
            if said:
                print("wine-session: the program's output:\n" + said)
        desktop.remove_home()
        shutil.rmtree(scratch, ignore_errors=True)
    print("wine-session: the whole session went as expected in %.1f s (%.1f s of it making the prefix); "
          "screenshots in %s" % (time.monotonic() - started, prepared - started, out))
    return 0


if __name__ == "__main__":
    sys.exit(main())
