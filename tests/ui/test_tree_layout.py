"""The split view's layout with the folder tree: shown from the start by the settings, the lists and
the tree take 42 : 16 : 42 of the width; View > Show Folder Tree from the keyboard while the tree
has the focus hides it, the two lists share the whole width equally and the list focused last
takes the focus back; the same item shows the tree again in its share, the focus left where it
is."""
import os
import subprocess
import fhui


def prepare(home):
    os.makedirs(home + "/project/left/inner")
    os.makedirs(home + "/project/right")
    fhui.archive(fhui.settings_paths(home)["settings"], "_Settings",
                 fhui.settings(home + "/project/left", home + "/project/right", tree=True))


def state(node, which):
    import pyatspi
    return node.getState().contains(getattr(pyatspi, "STATE_" + which))


def folder_tree(s, frame):
    return next((n for n in s.walk(frame, lambda n: n.getRoleName() == "tree")
                 if n.name == "Folder Tree" and state(n, "SHOWING")), None)


def width(s, node):
    return s.extents(node)[2]


def tree_shown(s, frame, left, right):
    """The three widths once the tree is on screen between the lists in its share."""
    tree = folder_tree(s, frame)
    if tree is None:
        return None
    lx, tx, rx = s.extents(left)[0], s.extents(tree)[0], s.extents(right)[0]
    lw, tw, rw = width(s, left), width(s, tree), width(s, right)
    if not (lx < tx < rx) or lw <= 0 or rw <= 0:
        return None
    return (lw, tw, rw) if abs(lw - rw) <= 4 and abs(tw / lw - 16 / 42) < 0.06 else None


def tree_hidden(s, frame, left, right):
    fw = width(s, frame)
    lw, rw = width(s, left), width(s, right)
    if folder_tree(s, frame) is not None or abs(lw - rw) > 4:
        return None
    # Both lists reach over the whole window but for the frames around them.
    return (lw, rw) if lw + rw > fw * 0.95 else None


def click_row(s, tree, name):
    t = tree.queryTable()
    for r in range(t.nRows):
        cell = t.getAccessibleAt(r, 0)
        if cell is not None and cell.name == name:
            x, y, w, h = s.extents(cell)
            subprocess.run(["xdotool", "mousemove", str(x + 30), str(y + h // 2), "click", "1"], env=s.env)
            return True
    return False


def body(s):
    frame = fhui.main_frame(s)
    left, right = fhui.pane_tables(s, frame)
    shown = fhui.wait_for("the tree in its share", lambda: tree_shown(s, frame, left, right))
    fhui.screenshot(s, os.environ.get("FH_UI_ARTIFACTS", s.tmp) + "/tree_layout_shown.png")

    # The right list focused last, then the tree takes the focus.
    s.key("Tab")
    fhui.wait_for("the focus on the right list", lambda: state(right, "FOCUSED"))
    tree = folder_tree(s, frame)
    fhui.wait_for("a click on the tree's row 'project'", lambda: click_row(s, tree, "project"))
    fhui.wait_for("the focus in the tree", lambda: state(tree, "FOCUSED") or any(
        state(n, "FOCUSED") for n in s.walk(tree, lambda n: True)))

    fhui.choose_menu_item(s, frame, "View", "Show Folder Tree")
    fhui.wait_for("the lists sharing the width", lambda: tree_hidden(s, frame, left, right))
    fhui.wait_for("the focus back on the right list", lambda: state(right, "FOCUSED"))
    fhui.screenshot(s, os.environ.get("FH_UI_ARTIFACTS", s.tmp) + "/tree_layout_hidden.png")

    fhui.choose_menu_item(s, frame, "View", "Show Folder Tree")
    again = fhui.wait_for("the tree back in its share", lambda: tree_shown(s, frame, left, right))
    assert all(abs(a - b) <= 4 for a, b in zip(shown, again)), (shown, again)
    assert state(right, "FOCUSED")


fhui.run_case(body, prepare=prepare)
