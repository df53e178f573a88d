"""View > Show Folder Tree puts the tree between the panes with the widths of the settings (30, 20
and 50 percent here) and checks its item; the tree comes to the focused list's folder, and a
preview window open over the right pane takes that pane's new width. Chosen again, the tree goes
and the two panes share the whole width in the ratio 30 : 50; the preview follows again."""
import os
import fhui


def prepare(home):
    os.makedirs(home + "/project/one/two")
    with open(home + "/project/notes.txt", "w") as f:
        f.write("notes\n")
    fhui.write_settings(home, fhui.settings(home + "/project", home), leftWidth=30, centerWidth=20, rightWidth=50)


def showing(node):
    import pyatspi
    return node is not None and node.getState().contains(pyatspi.STATE_SHOWING) and fhui.Session.extents(node)[2] > 0


def tree_item(s, frame):
    import pyatspi
    bar = next(iter(s.walk(frame, lambda n: n.getRoleName() == "menu bar")))
    view = next(bar.getChildAtIndex(i) for i in range(bar.childCount)
                if bar.getChildAtIndex(i).name.replace("&", "") == "View").getChildAtIndex(0)
    return next(view.getChildAtIndex(i) for i in range(view.childCount)
                if view.getChildAtIndex(i).name == "Show Folder Tree")


def checked(node):
    import pyatspi
    return node.getState().contains(pyatspi.STATE_CHECKED)


def preview(s, frame):
    fillers = s.walk(frame, lambda n: n.getRoleName() == "filler" and n.name == "notes.txt" and showing(n))
    return fillers[0] if fillers else None


def near(value, want, slack):
    return abs(value - want) <= slack


def body(s):
    frame = fhui.main_frame(s)
    left, right = fhui.pane_tables(s, frame)
    fhui.wait_for("the work folder", lambda: fhui.names(s, left) == ["..", "one", "notes"])
    item = tree_item(s, frame)
    assert not checked(item)
    assert not showing(fhui.folder_tree(s, frame))
    lx, _, lw, _ = s.extents(left)
    rx, _, rw, _ = s.extents(right)
    width = rx + rw - lx
    assert near(lw / rw, 30 / 50, 0.03), (lw, rw)

    # The preview over the right pane, before the tree comes.
    s.key("End")
    s.key("F3")
    fhui.wait_for("the preview of notes.txt", lambda: preview(s, frame))

    fhui.choose_menu_item(s, frame, "View", "Show Folder Tree")
    tree = fhui.wait_for("the tree on screen",
                         lambda: (lambda t: t if showing(t) else None)(fhui.folder_tree(s, frame)))
    fhui.wait_for("the item checked", lambda: checked(item))
    fhui.wait_for("the tree on the left list's folder", lambda: fhui.tree_selected_rows(tree) == ["project"], timeout=15)

    def layout_shown():
        lx, _, lw, _ = s.extents(left)
        tx, _, tw, _ = s.extents(tree)
        rx, _, rw, _ = s.extents(right)
        return (lx < tx < rx and near(lw, width * 0.30, 12) and near(tw, width * 0.20, 12)
                and near(rw, width * 0.50, 12))
    fhui.wait_for("the widths 30, 20 and 50 percent", layout_shown)

    def over_right():
        p = preview(s, frame)
        if p is None:
            return False
        px, _, pw, _ = s.extents(p)
        rx, _, rw, _ = s.extents(right)
        return (px, pw) == (rx + 1, rw - 2)
    fhui.wait_for("the preview over the narrower right pane", over_right)
    fhui.screenshot(s, os.environ.get("FH_UI_ARTIFACTS", s.tmp) + "/show_tree.png")

    fhui.choose_menu_item(s, frame, "View", "Show Folder Tree")
    fhui.wait_for("the tree gone", lambda: not showing(fhui.folder_tree(s, frame)))
    fhui.wait_for("the item unchecked", lambda: not checked(item))

    def layout_hidden():
        lx, _, lw, _ = s.extents(left)
        rx, _, rw, _ = s.extents(right)
        return near(lw, width * 30 / 80, 12) and near(rw, width * 50 / 80, 12)
    fhui.wait_for("the panes sharing the width 30 : 50", layout_hidden)
    fhui.wait_for("the preview over the wider right pane", over_right)


fhui.run_case(body, prepare=prepare)
