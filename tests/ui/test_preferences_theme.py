"""Preferences from the keyboard: Ctrl+, opens the window, the presets list takes "Midnight" with
its arrow keys and the file list, the folder tree and the thumbnail grid beside them are drawn in
that theme's background at once; a list font of 20 in the font chooser makes the rows of the list
and of the tree 27 pixels high and the grid's cells taller. Save Settings says so, and plistlib
reads the saved theme, the settings and the key/value store. Ctrl+, again brings the same window
back."""
import os
import subprocess
import fhui
import fhpointer


def prepare(home):
    os.makedirs(home + "/project")
    with open(home + "/project/notes.txt", "w") as f:
        f.write("notes")
    os.makedirs(home + "/.config/Fernhollow", exist_ok=True)
    settings = fhui.settings(home + "/project", home)
    settings.fields = [(k, True if k == "isShowingTree" else v) for k, v in settings.fields]
    fhui.archive(fhui.settings_paths(home)["settings"], "_Settings", settings)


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


def folder_tree(s, frame):
    return fhui.wait_for("the folder tree", lambda: next(
        (n for n in s.walk(frame, lambda n: n.getRoleName() == "tree") if n.name == "Folder Tree"), None))


def tree_row(tree, name):
    t = tree.queryTable()
    return next((t.getAccessibleAt(r, 0) for r in range(t.nRows)
                 if t.getAccessibleAt(r, 0) is not None and t.getAccessibleAt(r, 0).name == name), None)


def plain_row(s, tree):
    """A row of the tree on screen that is not selected: its indent is drawn in the background."""
    import pyatspi
    t = tree.queryTable()
    tx, ty, tw, th = s.extents(tree)
    for r in range(t.nRows):
        cell = t.getAccessibleAt(r, 0)
        if cell is None or cell.getState().contains(pyatspi.STATE_SELECTED):
            continue
        x, y, w, h = s.extents(cell)
        if h > 0 and y >= ty and y + h <= ty + th - 20:
            return cell
    return None


def row_height(s, table, row):
    return s.extents(table.queryTable().getAccessibleAt(row, 1))[3]


def body(s):
    home = s.home
    frame = fhui.main_frame(s)
    left, right = fhui.pane_tables(s, frame)
    fhui.wait_for("the work folder", lambda: fhui.names(s, left) == ["..", "notes"])
    tree = folder_tree(s, frame)
    fhui.wait_for("the tree's usr row", lambda: tree_row(tree, "usr"))
    # The right pane shows its folder as thumbnails.
    rx, ry, rw, rh = s.extents(right)
    subprocess.run(["xdotool", "mousemove", str(rx + rw // 2), str(ry + rh - 20), "click", "1"], env=s.env)
    s.key("ctrl+alt+2")
    grid = fhui.wait_for("the thumbnail grid", lambda: next(iter(fhpointer.grids(s, frame)), None))
    fhui.wait_for("the grid's cells", lambda: fhpointer.cells(s, grid))
    cell_height = s.extents(fhpointer.cells(s, grid)[0][1])[3]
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

    # A larger list font: the chooser's size is the theme's pixel size.
    font = fhui.wait_for("the list font's button", lambda: next(iter(
        s.walk(prefs, lambda n: n.getRoleName() == "push button" and n.name.startswith("List Font"))), None))
    click(s, font)
    fhui.wait_for("the font chooser", lambda: shown(s, "dialog", "Select Font"))
    s.key("alt+s", "ctrl+a")
    s.type("20")
    s.key("Return")
    fhui.wait_for("the font chooser to close", lambda: not shown(s, "dialog", "Select Font"))
    fhui.wait_for("the button titled with the new size", lambda: font.name.endswith(", 20pt"))
    fhui.wait_for("the list's rows 27 high", lambda: row_height(s, left, 1) == 27)
    fhui.wait_for("the tree's rows 27 high", lambda: s.extents(tree_row(tree, "usr"))[3] == 27)
    fhui.wait_for("the grid's cells taller",
                  lambda: s.extents(fhpointer.cells(s, grid)[0][1])[3] > cell_height)
    fhui.screenshot(s, os.environ.get("FH_UI_ARTIFACTS", s.tmp) + "/preferences-font.png")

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
    # The list font and, with it, the second font.
    for key in ("fontDefault", "fontSelected"):
        assert theme["_colorFont"][key]["NSSize"] == 20, theme["_colorFont"][key]

    # Escape closes the window. The list's empty part below its rows is drawn in the preset's
    # background, and so are the tree and the grid.
    s.key("Escape")
    fhui.wait_for("the window to close", lambda: not shown(s, "dialog", "Preferences"))
    fhui.wait_for("the list in the preset's background",
                  lambda: close(pixel(s, x + w // 2, y + h - 12), background))
    tx, ty, tw, th = s.extents(tree)
    ux, uy, uw, uh = s.extents(fhui.wait_for("a plain row of the tree", lambda: plain_row(s, tree)))
    fhui.wait_for("the tree in the preset's background", lambda: close(pixel(s, tx + 3, uy + uh // 2), background))
    gx, gy, gw, gh = s.extents(grid)
    fhui.wait_for("the grid in the preset's background",
                  lambda: close(pixel(s, gx + gw // 2, gy + gh - 12), background))

    # Ctrl+, brings the same window back, showing the theme in use.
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


fhui.run_case(body, args=[lambda home: home + "/project"], prepare=prepare)
