"""The hotkey page from the keyboard: Home gets Ctrl+Shift+K in its sheet, the table shows it, and
the key then runs the command in the main window. A shortcut another command holds and one the file
list takes itself are refused with a warning that names the owner, and the sheet stays open. The
saved settings hold the new shortcut."""
import os
import subprocess
import fhui


def prepare(home):
    os.makedirs(home + "/away/inside")
    os.makedirs(home + "/.config/Fernhollow", exist_ok=True)
    fhui.archive(fhui.settings_paths(home)["settings"], "_Settings", fhui.settings(home + "/away", home))


def shown(s, roles, name):
    import pyatspi
    return [f for f in s.frames(timeout=2) if f.getRoleName() in roles and f.name == name
            and f.getState().contains(pyatspi.STATE_SHOWING)]


def window(s, name):
    return fhui.wait_for("the %r window" % name, lambda: next(iter(shown(s, ("dialog",), name)), None))


def node(s, frame, role, name=None):
    found = s.walk(frame, lambda n: n.getRoleName() == role and (name is None or n.name == name))
    return found[0] if found else None


def click(s, widget):
    x, y, w, h = s.extents(widget)
    subprocess.run(["xdotool", "mousemove", str(x + w // 2), str(y + h // 2), "click", "1"], env=s.env)


def hotkey_rows(s, prefs):
    return s.rows(fhui.wait_for("the hotkey table", lambda: node(s, prefs, "table", "Hotkeys")))


def set_boxes(s, sheet, on):
    import pyatspi
    for name in ("Ctrl", "Alt", "Shift", "Meta"):
        box = node(s, sheet, "check box", name)
        if box.getState().contains(pyatspi.STATE_CHECKED) != (name in on):
            box.queryAction().doAction(0)
        fhui.wait_for("the %s box" % name, lambda: box.getState().contains(pyatspi.STATE_CHECKED) == (name in on))


def type_key(s, sheet, name):
    """Types the key's name into the sheet's key list, as a user picks it by typing."""
    combo = node(s, sheet, "combo box")
    click(s, combo)
    s.key("ctrl+a")
    s.type(name)


def open_sheet(s, prefs, command):
    rows = hotkey_rows(s, prefs)
    index = next(i for i, r in enumerate(rows) if r[0] == command)
    s.key("ctrl+Home", *(["Down"] * index), "Return")
    return window(s, "Hotkey")


def refused(s, owner):
    """OK on the sheet gives the warning naming the owner; the sheet stays."""
    sheet = window(s, "Hotkey")
    click(s, node(s, sheet, "push button", "OK"))
    box = fhui.wait_for("the warning", lambda: next(iter(shown(s, ("alert", "dialog"), "WARNING")), None))
    said = [n for _, n in s.texts(box)]
    assert "This shortcut is already used by '%s'." % owner in said, said
    s.key("Return")
    fhui.wait_for("the warning to close", lambda: not shown(s, ("alert", "dialog"), "WARNING"))
    assert shown(s, ("dialog",), "Hotkey"), "the sheet must stay open after a refusal"


def body(s):
    home = s.home
    frame = fhui.main_frame(s)
    left, right = fhui.pane_tables(s, frame)
    fhui.wait_for("the away folder", lambda: fhui.names(s, left) == ["..", "inside"])
    x, y, w, h = s.extents(left)
    subprocess.run(["xdotool", "mousemove", str(x + w // 2), str(y + h - 20), "click", "1"], env=s.env)

    # The tabs have the keys first: two to the right is the hotkey page, Tab enters its table.
    s.key("ctrl+comma")
    prefs = window(s, "Preferences")
    s.key("Right", "Right", "Tab")
    rows = hotkey_rows(s, prefs)
    assert ["Home", "Ctrl+Shift+H"] in rows, rows
    sheet = open_sheet(s, prefs, "Home")
    set_boxes(s, sheet, ("Ctrl", "Shift"))
    type_key(s, sheet, "K")
    node(s, sheet, "push button", "OK").queryAction().doAction(0)
    fhui.wait_for("the sheet to close", lambda: not shown(s, ("dialog",), "Hotkey"))
    fhui.wait_for("the new shortcut in the table", lambda: ["Home", "Ctrl+Shift+K"] in hotkey_rows(s, prefs))
    fhui.screenshot(s, os.environ.get("FH_UI_ARTIFACTS", s.tmp) + "/hotkey-page.png")

    # Refusals: Open's shortcut, then a key of the list's own.
    sheet = open_sheet(s, prefs, "Home")
    set_boxes(s, sheet, ("Ctrl",))
    type_key(s, sheet, "O")
    refused(s, "Open")
    set_boxes(s, sheet, ())
    type_key(s, sheet, "Space")
    refused(s, "File List")
    s.key("Escape")
    fhui.wait_for("the sheet to close", lambda: not shown(s, ("dialog",), "Hotkey"))
    assert ["Home", "Ctrl+Shift+K"] in hotkey_rows(s, prefs)

    # Back in the main window the new key runs Home; the old one is free.
    s.key("Escape")
    fhui.wait_for("the Preferences window to close", lambda: not shown(s, ("dialog",), "Preferences"))
    subprocess.run(["xdotool", "mousemove", str(x + w // 2), str(y + h - 20), "click", "1"], env=s.env)
    s.key("ctrl+shift+k")
    fhui.wait_for("the home folder in the left list", lambda: "away" in fhui.names(s, left))

    s.key("ctrl+q")
    assert s.wait_exit(20) == 0, "the program did not quit cleanly"
    _, top = fhui.unarchive(fhui.settings_paths(home)["settings"])
    saved = [h for h in top["_Settings"]["hotKeys_Ver.5"] if h["name"] == "cmdHome:"]
    assert [(h["key"], h["mask"]) for h in saved] == [("k", 0x120000)], saved


fhui.run_case(body, args=[lambda home: home + "/away"], prepare=prepare)
