"""The folder tree between the panes, shown from the start by the settings: it follows the focused
list down to a deep folder and to the other pane after Tab; clicked, it takes the focus and the
last list opens the folder chosen in it; Tab gives the focus back to that list."""
import os
import subprocess
import fhui


def prepare(home):
    os.makedirs(home + "/project/a/b/c/d")
    os.makedirs(home + "/project/other/inside")
    with open(home + "/project/notes.txt", "w") as f:
        f.write("n")
    fhui.write_settings(home, fhui.settings(home + "/project/a/b/c/d", home + "/project", tree=True))


def row_cell(s, tree, name):
    t = tree.queryTable()
    for r in range(t.nRows):
        cell = t.getAccessibleAt(r, 0)
        if cell is not None and cell.name == name:
            return cell
    return None


def focused(node):
    import pyatspi
    return node.getState().contains(pyatspi.STATE_FOCUSED)


def click_name(s, node):
    """A click on the start of a row's name: the row may reach past the tree's visible width."""
    x, y, w, h = s.extents(node)
    subprocess.run(["xdotool", "mousemove", str(x + 30), str(y + h // 2), "click", "1"], env=s.env)


def body(s):
    frame = fhui.main_frame(s)
    left, right = fhui.pane_tables(s, frame)
    tree = fhui.wait_for("the folder tree", lambda: fhui.folder_tree(s, frame))
    lx = s.extents(left)[0]
    tx = s.extents(tree)[0]
    rx = s.extents(right)[0]
    assert lx < tx < rx, (lx, tx, rx)

    # The left list has the focus: the tree opens every level down to its folder.
    fhui.wait_for("the tree on the left list's folder", lambda: fhui.tree_selected_rows(tree) == ["d"], timeout=15)
    # Tab: the right list has the focus, and the tree follows it.
    s.key("Tab")
    fhui.wait_for("the tree on the right list's folder", lambda: fhui.tree_selected_rows(tree) == ["project"], timeout=15)

    # A click in the tree: the right list, focused last, opens the folder chosen there.
    click_name(s, fhui.wait_for("the tree's row of 'other'", lambda: row_cell(s, tree, "other")))
    fhui.wait_for("the right list in 'other'", lambda: fhui.names(s, right) == ["..", "inside"], timeout=15)
    assert fhui.names(s, left) == [".."], fhui.names(s, left)
    # Right opens the folder in the tree, Down moves into it; the list follows again.
    s.key("Right", "Down")
    fhui.wait_for("the tree on 'inside'", lambda: fhui.tree_selected_rows(tree) == ["inside"])
    fhui.wait_for("the right list in 'inside'", lambda: fhui.names(s, right) == [".."], timeout=15)

    # Tab in the tree: back to that list.
    s.key("Tab")
    fhui.wait_for("the focus on the right list", lambda: focused(right))
    fhui.screenshot(s, os.environ.get("FH_UI_ARTIFACTS", s.tmp) + "/folder_tree.png")


fhui.run_case(body, prepare=prepare)
