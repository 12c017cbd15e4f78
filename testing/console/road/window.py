"""A person's hands on a program's windows: widgets are found through the
accessibility interface (AT-SPI) by role and accessible name, and acted on
with the pointer and the keyboard (xdotool), as a person acts on them.
Accessible actions are not used for what may open a modal window: the
program answers such a call only after the window closes."""

import os
import subprocess
import time

import pyatspi
from gi.repository import GLib

# How long a step waits for what it expects before the road fails.
WAIT_SECONDS = 60


class RoadFailure(Exception):
    """A step did not find what a person would see."""


def await_value(probe, what, seconds=WAIT_SECONDS):
    """Looks every tenth of a second until probe() answers something true,
    and answers it; fails naming `what` after `seconds`."""
    limit = time.monotonic() + seconds
    while True:
        deliver_events()
        try:
            found = probe()
        except RoadFailure:
            raise
        except Exception:  # a widget may go while it is looked at
            found = None
        if found:
            return found
        if time.monotonic() > limit:
            raise RoadFailure(f"no {what} within {seconds} s")
        time.sleep(0.1)


def deliver_events():
    """Hands the accessibility events received so far to their listeners."""
    context = GLib.MainContext.default()
    while context.iteration(False):
        pass


def role(accessible):
    return accessible.getRoleName()


def children(accessible):
    return [accessible.getChildAtIndex(i) for i in range(accessible.childCount)]


def showing(accessible):
    return accessible.getState().contains(pyatspi.STATE_SHOWING)


def closed(accessible):
    """True once the widget shows no more, or is gone."""
    try:
        return not showing(accessible)
    except Exception:
        return True


def enabled(accessible):
    return accessible.getState().contains(pyatspi.STATE_ENABLED)


def descendants(accessible, role_name=None, name=None):
    """Every showing widget below `accessible` of that role and name (any
    when None), in the order of the tree."""
    found = []
    pending = children(accessible)
    while pending:
        item = pending.pop(0)
        try:
            if not showing(item) and role(item) not in ("application",):
                continue
            if (role_name is None or role(item) == role_name) and (name is None or item.name == name):
                found.append(item)
            pending[0:0] = children(item)
        except Exception:
            continue
    return found


def box_text(box):
    return " ".join(label.name for label in descendants(box, "label") if label.name)


def text_of(accessible):
    return accessible.queryText().getText(0, -1)


class Program:
    """One running program, found on the accessibility bus by its name."""

    def __init__(self, name, screens):
        self.name = name
        self.screens = screens
        self.shots = 0
        self.app = await_value(self._find_app, f"program {name} on the accessibility bus")
        # A popup menu (a context menu, a menu bar's menu) is no window's
        # child on the accessibility bus: it is met when it shows.
        self.menus_shown = []
        pyatspi.Registry.registerEventListener(self._note_menu, "object:state-changed:showing")

    def _note_menu(self, event):
        try:
            if event.detail1 and role(event.source) in ("popup menu", "menu"):
                self.menus_shown.append(event.source)
        except Exception:  # a menu may go while it is looked at
            pass

    def _find_app(self):
        desktop = pyatspi.Registry.getDesktop(0)
        return next((app for app in children(desktop) if app is not None and app.name == self.name), None)

    def find(self, within, role_name, name, seconds=WAIT_SECONDS):
        """The first showing widget of that role and name below `within`,
        waited for; a message box shown meanwhile ends the wait with its
        text."""
        def probe():
            self.no_message_box()
            return next(iter(descendants(within, role_name, name)), None)
        return await_value(probe, f"{role_name} \"{name}\"", seconds)

    def no_message_box(self):
        for box in self.message_boxes():
            raise RoadFailure(f"message box \"{box.name}\": {box_text(box)}")

    def menu_entries(self, open_menu, screen=None):
        """The names of the entries of the menu `open_menu` opens (with a
        click), as it shows, on a screenshot named `screen` if given; Escape
        closes it again."""
        self.menus_shown.clear()
        open_menu()
        menu = await_value(lambda: next((m for m in self.menus_shown if showing(m)), None), "menu shown")
        names = [item.name for item in children(menu) if role(item) == "menu item"]
        if screen:
            self.screenshot(screen)
        press("Escape")
        await_value(lambda: closed(menu), "closing of the menu")
        return names

    def windows(self):
        return [window for window in children(self.app) if showing(window)]

    def window(self, title, seconds=WAIT_SECONDS):
        """The showing top-level window of that title."""
        return await_value(lambda: next((w for w in self.windows() if w.name == title), None),
                           f"window \"{title}\"", seconds)

    def gone(self, title, seconds=WAIT_SECONDS):
        """Waits until no window of that title shows."""
        await_value(lambda: all(w.name != title for w in self.windows()), f"closing of window \"{title}\"", seconds)

    def message_boxes(self):
        return [w for w in self.windows() if role(w) == "alert"]

    def screenshot(self, step):
        """The whole screen as WORK/screens/NN-step.png."""
        self.shots += 1
        path = os.path.join(self.screens, f"{self.shots:02d}-{step}.png")
        subprocess.run(["import", "-window", "root", path], check=False)
        return path

    def dump(self, path):
        """The showing widget tree, for the report of a failed step."""
        with open(path, "w", encoding="utf-8") as out:
            def write(item, depth):
                try:
                    if depth > 0 and not showing(item):
                        return
                    out.write(f"{'  ' * depth}[{role(item)}] {item.name!r}\n")
                    for child in children(item):
                        write(child, depth + 1)
                except Exception:
                    pass
            write(self.app, 0)


def centre(accessible):
    extents = accessible.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    return extents.x + extents.width // 2, extents.y + extents.height // 2


def xdotool(*arguments):
    subprocess.run(["xdotool", *arguments], check=True)


def click(accessible, count=1, button=1):
    x, y = centre(accessible)
    xdotool("mousemove", "--sync", str(x), str(y))
    xdotool("click", "--repeat", str(count), "--delay", "80", str(button))


def shift_click(accessible):
    """A click with Shift held: extends a list's selection to the item."""
    x, y = centre(accessible)
    xdotool("mousemove", "--sync", str(x), str(y))
    xdotool("keydown", "shift", "click", "1", "keyup", "shift")


def press(*keys):
    xdotool("key", "--delay", "60", *keys)


def type_into(field, text):
    """Replaces the text of an editable field."""
    field.queryEditableText().setTextContents(text)
    await_value(lambda: text_of(field) == text, f"text \"{text}\" in its field")


def drag(source, target):
    """Drags with the left button from `source` to `target`, in steps, as a
    hand moves."""
    sx, sy = centre(source)
    tx, ty = centre(target)
    xdotool("mousemove", "--sync", str(sx), str(sy))
    xdotool("mousedown", "1")
    for step in range(1, 11):
        x = sx + (tx - sx) * step // 10
        y = sy + (ty - sy) * step // 10
        xdotool("mousemove", "--sync", str(x), str(y))
        time.sleep(0.05)
    xdotool("mousemove", "--sync", str(tx), str(ty + 1))
    time.sleep(0.2)
    xdotool("mouseup", "1")
