"""F5, F6 and F8 with their dialogs, and a conflict answered: the job panel belongs to the main
window (WM_TRANSIENT_FOR) and stays above it, and its conflict question holds the panel only, so
the main window's lists still take clicks and keys while it waits."""
import os
import re
import subprocess
import fhui


def prepare(home):
    os.makedirs(home + "/src")
    os.makedirs(home + "/dst")
    for name, text in (("a.txt", "new a"), ("b.txt", "bee"), ("c.txt", "sea"), ("d.txt", "dee")):
        with open(home + "/src/" + name, "w") as f:
            f.write(text)
    with open(home + "/dst/a.txt", "w") as f:
        f.write("old a")
    fhui.archive(fhui.settings_paths(home)["settings"], "_Settings",
                 fhui.tabs_settings([home + "/src"], [home + "/dst"]))


def read(path):
    with open(path) as f:
        return f.read()


def sensitive(node):
    import pyatspi
    return node.getState().contains(pyatspi.STATE_SENSITIVE)


def stacking(s):
    """The window manager's windows, bottom to top."""
    out = subprocess.run(["xprop", "-root", "_NET_CLIENT_LIST_STACKING"], env=s.env, capture_output=True,
                         text=True).stdout
    return [int(w, 16) for w in re.findall(r"0x[0-9a-f]+", out)]


def put_cursor(s, table, name):
    s.click_row(table, fhui.names(s, table).index(name))
    fhui.wait_for("the cursor on " + name, lambda: fhui.cursor_name(s, table) == name)


def body(s):
    frame = fhui.main_frame(s)
    left, right = fhui.pane_tables(s, frame)
    fhui.wait_for("src on the left", lambda: fhui.names(s, left) == ["..", "a", "b", "c", "d"])
    fhui.wait_for("dst on the right", lambda: fhui.names(s, right) == ["..", "a"])

    # F5: the Copy dialog, confirmed with Return.
    put_cursor(s, left, "b")
    s.key("F5")
    s.window("Copy")
    s.key("Return")
    fhui.wait_for("b copied", lambda: os.path.exists(s.home + "/dst/b.txt") and read(s.home + "/dst/b.txt") == "bee")
    fhui.wait_for("b listed on the right", lambda: "b" in fhui.names(s, right))

    # F5 onto an existing file: the conflict question, on the job's panel only.
    put_cursor(s, left, "a")
    s.key("F5")
    s.window("Copy")
    s.key("Return")
    sheet = s.window("Conflict")
    assert any("already Exists" in t for t in s.labels(sheet)), s.labels(sheet)
    main_id = s.x_window_ids(re.escape(frame.name))[0]
    panel_ids = fhui.wait_for("the job panel's window", lambda: s.x_window_ids("Copying.*"))
    transient = s.xprop(panel_ids[0], "WM_TRANSIENT_FOR")
    assert transient.endswith(hex(main_id)), (transient, hex(main_id))
    # The question holds its panel: the panel's own buttons wait for the answer.
    panel = fhui.wait_for("the job panel", lambda: next(
        (w for w in s.top_windows() if w.getRoleName() == "dialog" and (w.name or "").startswith("Copying")), None))
    held = [(b.name, sensitive(b)) for b in s.buttons(panel)]
    assert "Cancel" in [name for name, _ in held] and not any(on for _, on in held), held
    # The main window is not held by the question: it takes clicks and keys, and the panel
    # stays above it once the main window has the focus.
    s.click_row(right, 2)
    fhui.wait_for("the right list took the click", lambda: fhui.cursor_name(s, right) == "b")
    s.key("Up")
    fhui.wait_for("the right list took the key", lambda: fhui.cursor_name(s, right) == "a")
    order = fhui.wait_for("the stacking order", lambda: stacking(s) or None)
    assert main_id in order and panel_ids[0] in order, (order, main_id, panel_ids)
    assert order.index(panel_ids[0]) > order.index(main_id), "the job panel went below the main window"
    s.click(fhui.button(s, sheet, "Overwrite"))
    fhui.wait_for("a overwritten", lambda: read(s.home + "/dst/a.txt") == "new a")
    fhui.wait_for("the panel gone", lambda: not s.x_window_ids("Copying.*"))

    # F6: the Move dialog; the file leaves src.
    put_cursor(s, left, "c")
    s.key("F6")
    s.window("Move")
    s.key("Return")
    fhui.wait_for("c moved", lambda: os.path.exists(s.home + "/dst/c.txt") and not os.path.exists(s.home + "/src/c.txt"))
    fhui.wait_for("c gone from the left list", lambda: "c" not in fhui.names(s, left))

    # F8: the question, answered Yes; the file goes to the Trash.
    put_cursor(s, left, "d")
    s.key("F8")
    box = s.alert(containing="Trash")
    s.click(fhui.button(s, box, "Yes"))
    fhui.wait_for("d in the Trash", lambda: os.path.exists(s.home + "/.local/share/Trash/files/d.txt"))
    fhui.wait_for("d gone from the left list", lambda: "d" not in fhui.names(s, left))


fhui.run_case(body, prepare=prepare)
