"""The context menu by mouse and by key: a right-click on empty space below the rows clears the
cursor and then shows the menu, a right-click on a row puts the cursor there, and the menu key
(Shift+F10) opens the menu a third into the cursor row, one row height below its top."""
import os, subprocess
import fhui, fhpointer


def prepare(home):
    os.makedirs(home + "/project")
    for name in ("a.txt", "b.txt", "c.txt"):
        with open(home + "/project/" + name, "w") as f:
            f.write(name)


def selected_rows(table):
    t = table.querySelection()
    return t.nSelectedChildren


def shown_menu(s):
    """The context menu on screen: the program's shown window besides the main one that is as
    tall as the menu's twenty-odd items. Popups have no place in the accessibility tree of this
    toolkit, so the desktop's window list is asked."""
    ids = subprocess.run(["xdotool", "search", "--onlyvisible", "--pid", str(s.app.pid)], env=s.env,
                         capture_output=True, text=True).stdout.split()
    for window in ids:
        x, y, w, h = fhpointer.window_geometry(s, window)
        if 300 < h < 700 and w < 600:
            return (x, y, w, h)
    return None


def body(s):
    frame = fhui.main_frame(s)
    left, _ = fhui.pane_tables(s, frame)
    fhui.wait_for("the folder", lambda: fhui.names(s, left) == ["..", "a", "b", "c"])
    t = left.queryTable()
    fhpointer.click(s, *fhpointer.centre(s, t.getAccessibleAt(2, 1)))
    fhui.wait_for("the cursor on b", lambda: t.isRowSelected(2))
    # Empty space below the rows.
    x, y, w, h = s.extents(left)
    fhpointer.click(s, x + w // 2, y + h - 30, button=3)
    menu = fhui.wait_for("the context menu", lambda: shown_menu(s))
    assert not any(t.isRowSelected(r) for r in range(t.nRows)), "the cursor stayed"
    s.key("Escape")
    fhui.wait_for("the menu closed", lambda: shown_menu(s) is None)

    # On a row: the cursor goes there first.
    fhpointer.click(s, *fhpointer.centre(s, t.getAccessibleAt(3, 1)), button=3)
    fhui.wait_for("the context menu on c", lambda: shown_menu(s))
    assert t.isRowSelected(3)
    s.key("Escape")
    fhui.wait_for("the menu closed", lambda: shown_menu(s) is None)

    # The menu key: a third into the cursor row, one row height below its top.
    s.key("shift+F10")
    menu = fhui.wait_for("the menu at the cursor", lambda: shown_menu(s))
    rx, ry, rw, rh = s.extents(t.getAccessibleAt(3, 0))
    lx, ly, lw, lh = s.extents(left)
    mx, my, mw, mh = menu
    # The row runs across the whole list; a third of it from its left edge.
    expected_x = lx + (lw - 2) // 3
    assert abs(mx - expected_x) <= 30 and abs(my - (ry + rh)) <= 6, ((mx, my), (expected_x, ry + rh))
    s.key("Escape")


fhui.run_case(body, args=[lambda home: home + "/project"], prepare=prepare)
