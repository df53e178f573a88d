"""The find window's View (F3) opens the floating preview panel on the selected result; the arrows
in the panel move the find window's cursor and the panel follows; Escape closes it and the find
window has the keys again."""
import os
import subprocess
import fhui


def prepare(home):
    os.makedirs(home + "/project/docs")
    for name in ("one", "two", "three"):
        with open(home + "/project/docs/%s.txt" % name, "w") as f:
            f.write("text of %s\n" % name)


def windows(s):
    return [f for f in s.frames(timeout=2)]



def panel(s):
    """The preview panel on screen: the window named after a result file."""
    return next((f for f in windows(s) if f.name in ("one.txt", "two.txt", "three.txt") and fhui.showing(f)), None)


def find_window(s):
    return next((f for f in windows(s) if f.getRoleName() == "dialog" and f.name == "Find Files"), None)


def body(s):
    frame = fhui.main_frame(s)
    fhui.pane_tables(s, frame)
    s.key("ctrl+f")
    finder = fhui.wait_for("the find window", lambda: find_window(s))
    s.type("*.txt")
    s.key("Return")
    table = fhui.wait_for("three results", lambda: next(
        (t for t in s.tables(finder) if t.queryTable().nRows == 3), None), timeout=20)
    x, y, w, h = s.extents(table.queryTable().getAccessibleAt(0, 1))
    subprocess.run(["xdotool", "mousemove", str(x + 10), str(y + h // 2), "click", "1"], env=s.env)
    first = table.queryTable().getAccessibleAt(0, 1).name
    s.key("F3")
    shown = fhui.wait_for("the preview panel", lambda: panel(s))
    assert shown.name == first, (shown.name, first)
    fhui.screenshot(s, os.environ.get("FH_UI_ARTIFACTS", s.tmp) + "/find_preview_panel.png")

    second = table.queryTable().getAccessibleAt(1, 1).name
    s.key("Down")
    fhui.wait_for("the panel on the next result", lambda: (panel(s) or shown).name == second)

    s.key("Escape")
    fhui.wait_for("the panel to close", lambda: panel(s) is None)
    import pyatspi
    fhui.wait_for("the find window active again", lambda: find_window(s).getState().contains(pyatspi.STATE_ACTIVE))


fhui.run_case(body, args=[lambda home: home + "/project"], prepare=prepare)
