"""Preferences from the keyboard: Ctrl+, opens the window, the presets list takes "Midnight" with
its arrow keys and the file list is drawn in that theme's background at once; Save Settings says
so, and plistlib reads the saved theme, the settings and the key/value store. Ctrl+, again brings
the same window back."""
import os
import subprocess
import fhui


def prepare(home):
    os.makedirs(home + "/work")
    with open(home + "/work/notes.txt", "w") as f:
        f.write("notes")
    os.makedirs(home + "/.config/Fernhollow", exist_ok=True)
    fhui.archive(fhui.settings_paths(home)["settings"], "_Settings", fhui.settings(home + "/work", home))


def shown(s, role, name):
    """The program's windows of that kind and title on screen (message boxes are dialogs too)."""
    import pyatspi
    roles = ("alert", "dialog") if role == "alert" else (role,)
    return [f for f in s.frames(timeout=2) if f.getRoleName() in roles and f.name == name
            and f.getState().contains(pyatspi.STATE_SHOWING)]


def node(s, frame, role, name):
    found = s.walk(frame, lambda n: n.getRoleName() == role and n.name == name)
    return found[0] if found else None


def click(s, widget):
    x, y, w, h = s.extents(widget)
    subprocess.run(["xdotool", "mousemove", str(x + w // 2), str(y + h // 2), "click", "1"], env=s.env)


def pixel(s, x, y):
    shot = os.path.join(s.tmp, "pixel.png")
    fhui.screenshot(s, shot)
    out = subprocess.run(["convert", shot, "-format", "%%[fx:int(255*p{%d,%d}.r)] %%[fx:int(255*p{%d,%d}.g)] "
                          "%%[fx:int(255*p{%d,%d}.b)]" % (x, y, x, y, x, y), "info:"],
                         capture_output=True, text=True, check=True).stdout.split()
    return tuple(int(v) for v in out)


def archived_rgb(color):
    r, g, b = [float(v) for v in color["NSRGB"].decode().split()[:3]]
    return tuple(int(255 * v) for v in (r, g, b))


def close(a, b, tolerance=3):
    return all(abs(x - y) <= tolerance for x, y in zip(a, b))


def body(s):
    home = s.home
    frame = fhui.main_frame(s)
    left, right = fhui.pane_tables(s, frame)
    fhui.wait_for("the work folder", lambda: fhui.names(s, left) == ["..", "notes"])
    x, y, w, h = s.extents(left)
    subprocess.run(["xdotool", "mousemove", str(x + w // 2), str(y + h - 20), "click", "1"], env=s.env)

    s.key("ctrl+comma")
    prefs = fhui.wait_for("the Preferences window", lambda: next(iter(shown(s, "dialog", "Preferences")), None))
    # A list box reads as its chosen entry: the presets are the one that offers Midnight.
    presets = fhui.wait_for("the presets list", lambda: next(iter(s.walk(prefs, lambda n: n.getRoleName() == "combo box"
                            and s.walk(n, lambda i: i.getRoleName() == "list item" and i.name == "Midnight"))), None))
    # Its list opens under the pointer; the keys choose in it.
    click(s, presets)
    s.key("Home", "Down", "Down", "Return")
    fhui.wait_for("Midnight chosen", lambda: presets.name == "Midnight")
    fhui.screenshot(s, os.environ.get("FH_UI_ARTIFACTS", s.tmp) + "/preferences-midnight.png")

    # Save Settings; the box says so.
    save = node(s, prefs, "push button", "Save Settings")
    click(s, save)
    box = fhui.wait_for("the saved box", lambda: next(iter(shown(s, "alert", "Information")), None))
    assert any(n == "Saved All Current Settings." for _, n in s.texts(box)), s.texts(box)
    s.key("Return")
    fhui.wait_for("the box to close", lambda: not shown(s, "alert", "Information"))

    paths = fhui.settings_paths(home)
    _, theme = fhui.unarchive(paths["theme"])
    background = archived_rgb(theme["_colorFont"]["backgroundColor"])
    # Midnight's background is dark; the light default's is not.
    assert sum(background) < 200, background
    # The list's empty part below its rows is drawn in it.
    fhui.wait_for("the list in the preset's background",
                  lambda: close(pixel(s, x + w // 2, y + h - 12), background))

    # Escape closes the window; Ctrl+, brings the same one back, showing the theme in use.
    s.key("Escape")
    fhui.wait_for("the window to close", lambda: not shown(s, "dialog", "Preferences"))
    s.key("ctrl+comma")
    prefs = fhui.wait_for("the Preferences window again", lambda: next(iter(shown(s, "dialog", "Preferences")), None))
    s.key("Escape")

    s.key("ctrl+q")
    assert s.wait_exit(20) == 0, "the program did not quit cleanly"
    _, top = fhui.unarchive(paths["settings"])
    assert top["_Settings"]["leftWidth"] == 42, top["_Settings"]
    store = os.path.join(paths["statedir"], "fernhollow.settings")
    _, values = fhui.unarchive(store)
    assert "mainwindow.frame" in values["fernhollow.settings"], values


fhui.run_case(body, args=[lambda home: home + "/work"], prepare=prepare)
