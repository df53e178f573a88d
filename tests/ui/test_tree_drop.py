"""Drops onto the folder tree: another program's file held over a closed folder for a second opens
it, and dropped on the folder inside it is copied there, with the same bytes; the right pane then
has the focus and shows that folder. A folder of the left list, held over its own row of the tree
until it opens, and dropped onto its child there, is refused with the copy's message, and nothing
is copied."""
import filecmp, os, random, time, urllib.parse
import fhui, fhpointer


def prepare(home):
    os.makedirs(home + "/project/dest/inner/deeper")
    os.makedirs(home + "/outside")
    rng = random.Random(19)
    with open(home + "/outside/from outside.bin", "wb") as f:
        f.write(bytes(rng.randrange(256) for _ in range(70000)))
    fhui.write_settings(home, fhui.settings(home + "/project/dest", home, tree=True))


def tree_rows(tree):
    t = tree.queryTable()
    return [t.getAccessibleAt(r, 0) for r in range(t.nRows) if t.getAccessibleAt(r, 0) is not None]


def row(s, tree, name):
    return next((c for c in tree_rows(tree) if c.name == name and s.extents(c)[3] > 0), None)


def row_point(s, tree, cell):
    """A point on a row in the middle of the tree's width, away from the edges where a drag
    scrolls the tree (a deep row's name may reach past them)."""
    tx, _, tw, _ = s.extents(tree)
    _, y, _, h = s.extents(cell)
    return tx + tw // 2, y + h // 2


def move_in_steps(s, start, end, steps=10):
    for i in range(1, steps + 1):
        fhpointer.xdo(s, "mousemove", start[0] + (end[0] - start[0]) * i // steps,
                      start[1] + (end[1] - start[1]) * i // steps, "sleep", "0.05")


def bring_to_middle(s, tree, name):
    """Scrolls the tree with the wheel until the row is in its middle, where a drag held over it
    is far from the edges that scroll the tree by themselves."""
    tx, ty, tw, th = s.extents(tree)
    fhpointer.xdo(s, "mousemove", tx + tw // 2, ty + th // 2)
    for _ in range(80):
        cell = row(s, tree, name)
        y = s.extents(cell)[1] if cell else ty
        if abs(y - (ty + th // 2)) <= th // 6:
            return cell
        fhpointer.xdo(s, "click", 4 if y < ty + th // 2 else 5, "sleep", "0.05")
    raise AssertionError("the row %r does not come to the middle of the tree" % name)


def hover_until_open(s, tree, point, child, closed=True):
    """Holds a drag over a row (small moves inside it keep the drag alive) until its child row
    shows; for a closed row that takes a second."""
    began = time.time()
    shown = fhui.wait_for("the row opened by the hover", lambda: (
        fhpointer.xdo(s, "mousemove", point[0] + int(time.time() * 10) % 3, point[1]), row(s, tree, child))[1],
        timeout=6)
    assert not closed or time.time() - began >= 0.9, "opened before the second was over"
    return shown


def body(s):
    frame = fhui.main_frame(s)
    left, right = fhui.pane_tables(s, frame)
    tree = fhui.wait_for("the folder tree", lambda: fhui.folder_tree(s, frame))
    fhui.wait_for("the tree on the left list's folder", lambda: fhui.tree_selected_rows(tree) == ["dest"], timeout=15)
    fhui.wait_for("the tree's row of 'dest'", lambda: row(s, tree, "dest"))
    assert row(s, tree, "inner") is None, "dest starts closed"
    dest = bring_to_middle(s, tree, "dest")

    # Another program's file, held over "dest": after a second the row opens.
    outside = s.home + "/outside/from outside.bin"
    _, window, log = fhpointer.start_drag_source(s, "Other Program", ["file://" + urllib.parse.quote(outside)])
    sx, sy, sw, sh = fhpointer.window_geometry(s, window)
    start = (sx + sw // 2, sy + sh // 2)
    over_dest = row_point(s, tree, dest)
    fhpointer.xdo(s, "mousemove", *start, "sleep", "0.1", "mousedown", 1)
    move_in_steps(s, start, over_dest, steps=20)
    inner = hover_until_open(s, tree, over_dest, "inner")
    fhui.wait_for("the drag on 'dest'", lambda: fhui.tree_selected_rows(tree) == ["dest"])
    over_inner = row_point(s, tree, inner)
    move_in_steps(s, over_dest, over_inner, steps=5)
    fhui.wait_for("the drag on 'inner'", lambda: fhui.tree_selected_rows(tree) == ["inner"])
    fhpointer.xdo(s, "sleep", "0.3", "mouseup", 1)

    copied = s.home + "/project/dest/inner/from outside.bin"
    fhui.wait_for("the file copied into 'inner'",
                  lambda: os.path.exists(copied) and filecmp.cmp(outside, copied, shallow=False), timeout=20)
    assert os.path.exists(outside)
    fhui.wait_for("the drop's answer", lambda: "copy" in open(log).read())
    fhui.wait_for("the right list in 'inner'", lambda: fhui.names(s, right) == ["..", "deeper", "from outside"],
                  timeout=15)
    # The drag made the other program the active one; back in the window, the keys go to the right list.
    import pyatspi
    fhpointer.xdo(s, "search", "--onlyvisible", "--name", "^Fernhollow", "windowactivate", "--sync")
    fhui.wait_for("the focus on the right list", lambda: right.getState().contains(pyatspi.STATE_FOCUSED))
    fhui.screenshot(s, os.environ.get("FH_UI_ARTIFACTS", s.tmp) + "/tree_drop.png")

    # The left list's "inner", held over its row in the tree until it shows "deeper", and dropped
    # there: a folder into its own child, refused.
    inner_row = fhui.wait_for("the left list's row of 'inner'", lambda: next(
        (left.queryTable().getAccessibleAt(r, 1) for r, n in enumerate(fhui.names(s, left)) if n == "inner"), None))
    fhui.wait_for("the tree's row of 'inner'", lambda: row(s, tree, "inner"))
    # Open already when the first drag stayed on it for a second.
    closed = row(s, tree, "deeper") is None
    inner = bring_to_middle(s, tree, "inner")
    start = fhpointer.centre(s, inner_row)
    over_inner = row_point(s, tree, inner)
    fhpointer.xdo(s, "mousemove", *start, "sleep", "0.1", "mousedown", 1)
    move_in_steps(s, start, over_inner, steps=20)
    deeper = hover_until_open(s, tree, over_inner, "deeper", closed)
    move_in_steps(s, over_inner, row_point(s, tree, deeper), steps=5)
    fhui.wait_for("the drag on 'deeper'", lambda: fhui.tree_selected_rows(tree) == ["deeper"])
    fhpointer.xdo(s, "sleep", "0.3", "mouseup", 1)
    s.alert(timeout=15, containing="Cannot Copy/Move to Same/Sub Directory")
    s.key("Return")
    fhui.wait_for("the message closed", lambda: not any(w.getRoleName() == "alert" for w in s.top_windows()))
    assert os.listdir(s.home + "/project/dest/inner/deeper") == []
    assert sorted(os.listdir(s.home + "/project/dest/inner")) == ["deeper", "from outside.bin"]


fhui.run_case(body, prepare=prepare)
