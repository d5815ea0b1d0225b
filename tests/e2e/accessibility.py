#!/usr/bin/python3
"""What a screen reader reads of Valdrine's window, over AT-SPI in a real X server.

    accessibility.py PROGRAM

Runs itself again on a session bus of its own (dbus-run-session), where the accessibility bus and its
registry start on demand; starts an X server of its own (no window manager: one would only add a
second client of the buses to wait for) and PROGRAM in it with
Qt's accessibility always on, and reads the window's tree as a screen reader does: every leaf control
has a name, no two the same, each the role, place and description it should have. The two tool
buttons' toggle state follows clicks of the real pointer (xdotool), and a screen reader's toggle runs
the button's own click: the eraser's marker shows, as after a click. A smaller window's scroll bars are
named too.
Exits with 0 when everything went as expected, 77 when a tool is missing, 1 otherwise.
"""

import importlib.util
import os
import shutil
import sys
import tempfile

sys.dont_write_bytecode = True  # the source folder stays as it is
from desktop import Desktop, Failed, missing_tools, wait_for

OUR_BUS = "VALDRINE_ACCESSIBILITY_HOME"  # set once we run on our own bus: the folder to remove at the end

PANEL_AT = (0, 8)  # the palette panel in the window's client area

SHOWS = "shows"  # a place that the font decides

# What a screen reader should find: name, role, place in the window's client area (None: hidden), and
# the description (None: none).
CONTROLS = [
    ("Page de dessin", "canvas", (128, 8, 481, 505), "481 x 505 pixels"),
    ("Rectangle de s\u00e9lection", "image", (256, 40, 1, 1), "Glisser pour d\u00e9placer la s\u00e9lection"),
    ("Image de travail", "image", None, None),
    ("Marqueur de la gomme", "image", None, None),
    ("Logo", "push button", (632, 456, 57, 57), "www.valdrine.example/logiciel/"),
    ("Copier", "push button", (624, 8, 57, 25), "Copier dans le presse-papier"),
    ("Coller", "push button", (624, 40, 57, 25), None),
    ("Annuler", "push button", (624, 72, 57, 25), None),
    ("Sauver", "push button", (624, 104, 57, 25), None),
    ("Ouvrir", "push button", (624, 136, 57, 25), None),
    ("Effacer", "push button", (624, 168, 57, 25), "Effacer la page"),
    ("Quitter", "push button", (624, 200, 57, 25), None),
    ("A propos...", "push button", (624, 240, 57, 25), None),
    ("Gomme", "check box", (8, 480, 25, 25), "Gomme"),
    ("Texte", "check box", (40, 480, 25, 25), "Ajouter du texte"),
    ("Texte \u00e0 ajouter", "text", (72, 480, 33, 27), None),
]

# The palette pieces: name, place and size in the panel.
PIECES = [
    ("Atome C", (8, 32, 13, 15)),
    ("Atome H", (32, 30, 16, 18)),
    ("Atome O", (56, 32, 14, 15)),
    ("Atome N", (80, 32, 16, 15)),
    ("Liaison simple horizontale", (12, 224, 19, 7)),
    ("Liaison simple verticale", (41, 218, 7, 19)),
    ("Liaison simple oblique descendante", (63, 219, 16, 16)),
    ("Liaison simple oblique montante", (92, 219, 16, 16)),
    ("Liaison double horizontale", (4, 251, 26, 11)),
    ("Liaison double verticale", (41, 243, 10, 25)),
    ("Liaison triple horizontale", (60, 251, 26, 13)),
    ("Liaison triple verticale", (92, 243, 13, 26)),
    ("Cycle \u00e0 six atomes", (4, 275, 51, 51)),
    ("Cycle \u00e0 six atomes, pointe en haut", (60, 275, 51, 51)),
    ("Cycle benz\u00e9nique", (4, 339, 51, 51)),
    ("Cycle benz\u00e9nique, pointe en haut", (60, 339, 51, 51)),
    ("Cycle \u00e0 cinq atomes, pointe \u00e0 droite", (4, 403, 51, 51)),
    ("Cycle \u00e0 cinq atomes", (60, 403, 51, 51)),
    ("Groupe CH3", (12, 56, 34, 25)),
    ("Groupe CH2", (60, 55, 37, 26)),
    ("Groupe CH", (12, 107, 27, 17)),
    ("Groupe carbonyle C=O, liaisons \u00e0 gauche", (44, 96, 64, 39)),
    ("Groupe OH", (12, 151, 29, 17)),
    ("Groupe NH", (76, 184, 29, 17)),
    ("Groupe NH2", (12, 179, 39, 26)),
    ("Groupe carbonyle O=C, liaisons \u00e0 droite", (40, 139, 69, 41)),
]

EXPECTED = CONTROLS + [(name, "push button", (PANEL_AT[0] + x, PANEL_AT[1] + y, w, h), None)
                       for name, (x, y, w, h) in PIECES] + [("Morceaux", "label", SHOWS, "Bouts de mol\u00e9cules...")]


def on_our_own_bus():
    """Runs this script again on a session bus of its own, with a home of its own, and no display (the
    bus's services must not mark an X server that is not ours)."""
    home = tempfile.mkdtemp(prefix="valdrine-a11y-")
    runtime = os.path.join(home, "runtime")
    os.mkdir(runtime, 0o700)
    environment = {key: value for key, value in os.environ.items()
                   if key not in ("DISPLAY", "WAYLAND_DISPLAY", "DBUS_SESSION_BUS_ADDRESS", "AT_SPI_BUS_ADDRESS")}
    environment.update({OUR_BUS: home, "HOME": home, "XDG_RUNTIME_DIR": runtime,
                        "XDG_CONFIG_HOME": os.path.join(home, ".config"),
                        "XDG_CACHE_HOME": os.path.join(home, ".cache")})
    os.execvpe("dbus-run-session", ["dbus-run-session", "--", sys.executable, os.path.abspath(__file__),
                                    *sys.argv[1:]], environment)


class Reader:
    """The program's tree as a screen reader reads it."""

    def __init__(self, pyatspi, pid):
        self.pyatspi = pyatspi
        self.pid = pid
        self.tree = []  # every object, as last read

    def application(self):
        desktop = self.pyatspi.Registry.getDesktop(0)
        for i in range(desktop.childCount):
            application = desktop.getChildAtIndex(i)
            try:
                if application is not None and application.get_process_id() == self.pid and application.childCount:
                    return application
            except Exception:  # an application that went away while we asked
                continue
        return None

    def read(self):
        """Reads every accessible object under the application, each once; returns how many."""
        found = []

        def walk(node):
            found.append((node, node.name, node.childCount))
            for i in range(node.childCount):
                walk(node.getChildAtIndex(i))

        walk(wait_for("the program on the accessibility bus", self.application, 20))
        self.tree = found
        return len(found)

    def leaves(self):
        return [node for node, _, children in self.tree if children == 0]

    def named(self, name):
        found = [node for node, its_name, _ in self.tree if its_name == name]
        if len(found) != 1:
            raise Failed('%d objects named "%s", expected 1' % (len(found), name))
        return found[0]

    def states(self, node):
        node.clearCache()
        return {self.pyatspi.stateToString(state) for state in node.getState().getStates()}

    def place(self, node):
        box = node.queryComponent().getExtents(self.pyatspi.DESKTOP_COORDS)
        return box.x, box.y, box.width, box.height

    def actions(self, node):
        action = node.queryAction()
        return [action.getName(i) for i in range(action.nActions)]

    def do(self, node, name):
        action = node.queryAction()
        action.doAction(self.actions(node).index(name))


# The window's scroll bars, once it is smaller than its controls.
SCROLL_BARS = ["D\u00e9filement horizontal", "D\u00e9filement vertical"]


def check_names(reader, expected):
    """Every leaf is named, no two alike, and the names are the expected ones."""
    leaves = reader.leaves()
    names = [leaf.name for leaf in leaves]
    unnamed = ["%s at %s" % (leaf.getRoleName(), reader.place(leaf)) for leaf in leaves if not leaf.name]
    if unnamed:
        raise Failed("controls without a name: %s" % ", ".join(unnamed))
    twice = sorted({name for name in names if names.count(name) > 1})
    if twice:
        raise Failed("names given to more than one control: %s" % ", ".join(twice))
    if set(names) != set(expected):
        raise Failed("leaf controls %s, expected %s" % (sorted(set(names) - set(expected)),
                                                         sorted(set(expected) - set(names))))


def check_tree(reader, client):
    check_names(reader, [name for name, _, _, _ in EXPECTED])
    for name, role, place, description in EXPECTED:
        node = reader.named(name)
        if node.getRoleName() != role:
            raise Failed('"%s" is a %s, expected a %s' % (name, node.getRoleName(), role))
        if (node.description or None) != description:
            raise Failed('"%s" is described as "%s", expected "%s"' % (name, node.description, description))
        showing = "showing" in reader.states(node)
        if place is None or place == SHOWS:
            if showing != (place == SHOWS):
                raise Failed('"%s" %s, expected the opposite' % (name, "shows" if showing else "is hidden"))
            continue
        on_screen = (client[0] + place[0], client[1] + place[1], place[2], place[3])
        if not showing or reader.place(node) != on_screen:
            raise Failed('"%s" is at %s (%s), expected %s, showing'
                         % (name, reader.place(node), "showing" if showing else "hidden", on_screen))
        if role == "push button" and "Press" not in reader.actions(node):
            raise Failed('"%s" offers %s, expected a press' % (name, reader.actions(node)))


def check_tool_buttons(reader, desktop, client):
    eraser, text = reader.named("Gomme"), reader.named("Texte")

    def expect(what, eraser_down, text_down):
        wait_for(what, lambda: ("checked" in reader.states(eraser), "checked" in reader.states(text))
                 == (eraser_down, text_down), 5)

    expect("both tool buttons up at start", False, False)
    for node in (eraser, text):
        if reader.actions(node) != ["Toggle"]:
            raise Failed('"%s" offers %s, expected a toggle' % (node.name, reader.actions(node)))

    # A screen reader's toggle is the button's click: the eraser's handler shows its marker, and hides
    # it again.
    marker = reader.named("Marqueur de la gomme")
    for down in (True, False):
        reader.do(eraser, "Toggle")
        expect("Gomme %s after a screen reader's toggle" % ("down" if down else "up"), down, False)
        wait_for("the eraser's marker %s after a screen reader's toggle" % ("shown" if down else "hidden"),
                 lambda: ("showing" in reader.states(marker)) == down, 5)

    def click(left, top):
        desktop.click(client[0] + left + 12, client[1] + top + 12)

    click(8, 480)
    expect("Gomme down after its click", True, False)
    click(40, 480)
    expect("Texte down and Gomme up after a click on Texte", False, True)
    click(40, 480)
    expect("both up after a second click on Texte", False, False)
    reader.do(text, "Toggle")
    expect("Texte down after a screen reader's toggle", False, True)


def check_scroll_bars(reader, desktop, window):
    desktop.xdotool("windowsize", window, 500, 400)

    def shown():
        reader.read()
        return len([leaf for leaf in reader.leaves() if leaf.getRoleName() == "scroll bar"
                    and "showing" in reader.states(leaf)]) == 2

    wait_for("the window's scroll bars once it is smaller", shown, 5)
    check_names(reader, [name for name, _, _, _ in EXPECTED] + SCROLL_BARS)
    for name in SCROLL_BARS:
        node = reader.named(name)
        if node.getRoleName() != "scroll bar" or "showing" not in reader.states(node):
            raise Failed('"%s" is a %s, expected a scroll bar that shows' % (name, node.getRoleName()))


def main():
    if len(sys.argv) != 2:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    missing = missing_tools() + [tool for tool in ("dbus-run-session",) if not shutil.which(tool)]
    if not os.path.exists("/usr/libexec/at-spi-bus-launcher"):
        missing.append("at-spi2-core")
    if importlib.util.find_spec("pyatspi") is None:
        missing.append("python3-pyatspi")
    if missing:
        print("skipped: missing %s" % ", ".join(missing))
        return 77
    if OUR_BUS not in os.environ:
        on_our_own_bus()
    home = os.environ[OUR_BUS]
    import pyatspi

    desktop = None
    try:
        desktop = Desktop(window_manager=False)
        desktop.environment["QT_LINUX_ACCESSIBILITY_ALWAYS_ON"] = "1"
        process = desktop.start([os.path.abspath(sys.argv[1])], cwd=desktop.home)
        windows = wait_for("the program's window", lambda: desktop.windows_of(process.pid), 20)
        client = desktop.client_rectangle(windows[0])
        reader = Reader(pyatspi, process.pid)
        wait_for("the window's controls on the accessibility bus", lambda: reader.read() > 40, 20)
        check_tree(reader, client)
        check_tool_buttons(reader, desktop, client)
        check_scroll_bars(reader, desktop, windows[0])
        print("accessibility: every control named once, tool buttons follow clicks and toggles, "
              "scroll bars named")
        return 0
    except Failed as failure:
        print("FAILED: %s" % failure, file=sys.stderr)
        return 1
    finally:
        if desktop:
            desktop.close()
            desktop.remove_home()
        shutil.rmtree(home, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
