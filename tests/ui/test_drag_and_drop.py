"""Dragging files copies them: a photo from the left pane's thumbnail grid onto the right pane's
list, a file from that list onto the grid, and a file another program drags as a URI list; each
copy holds the same bytes, and the sources stay."""
import filecmp, os, random, urllib.parse
import fhui, fhpointer


def prepare(home):
    rng = random.Random(7)
    os.makedirs(home + "/src")
    os.makedirs(home + "/dst")
    os.makedirs(home + "/outside")
    for path, size in (("src/photo-a.jpg", 150000), ("dst/from-dst.txt", 4000), ("outside/other program.bin", 90000)):
        with open(os.path.join(home, path), "wb") as f:
            f.write(bytes(rng.randrange(256) for _ in range(size)))
    st = fhui.settings(home + "/src", home + "/dst")
    os.makedirs(os.path.dirname(fhui.settings_paths(home)["settings"]), exist_ok=True)
    fhui.archive(fhui.settings_paths(home)["settings"], "_Settings", st)


def same(a, b):
    return os.path.exists(b) and filecmp.cmp(a, b, shallow=False)


def body(s):
    frame = fhui.main_frame(s)
    left, right = fhui.pane_tables(s, frame)
    fhui.wait_for("both folders", lambda: "photo-a" in fhui.names(s, left) and "from-dst" in fhui.names(s, right))
    # The left pane as thumbnails.
    fhpointer.click(s, *fhpointer.centre(s, left.queryTable().getAccessibleAt(0, 1)))
    s.key("ctrl+alt+2")
    grid = fhui.wait_for("the grid", lambda: next(iter(fhpointer.grids(s, frame)), None))
    rx, ry, rw, rh = s.extents(right)

    # A cell of the grid onto the list.
    photo = fhpointer.cell(s, grid, "photo-a")
    fhpointer.drag(s, fhpointer.centre(s, photo), (rx + rw // 2, ry + rh - 40))
    fhui.wait_for("the photo copied", lambda: same(s.home + "/src/photo-a.jpg", s.home + "/dst/photo-a.jpg"),
                  timeout=20)
    assert os.path.exists(s.home + "/src/photo-a.jpg")

    # A row of the list onto the grid.
    row = fhui.wait_for("the list's row", lambda: next(
        (right.queryTable().getAccessibleAt(r, 1) for r, n in enumerate(fhui.names(s, right)) if n == "from-dst"), None))
    gx, gy, gw, gh = s.extents(grid)
    fhpointer.drag(s, fhpointer.centre(s, row), (gx + gw // 2, gy + gh - 30))
    fhui.wait_for("the list's file copied", lambda: same(s.home + "/dst/from-dst.txt", s.home + "/src/from-dst.txt"),
                  timeout=20)

    # Another program's drag of a file URI onto the list.
    outside = s.home + "/outside/other program.bin"
    source, window, log = fhpointer.start_drag_source(s, "Other Program", ["file://" + urllib.parse.quote(outside)])
    sx, sy, sw, sh = fhpointer.window_geometry(s, window)
    fhpointer.drag(s, (sx + sw // 2, sy + sh // 2), (rx + rw // 2, ry + rh - 40), steps=20)
    fhui.wait_for("the other program's file copied", lambda: same(outside, s.home + "/dst/other program.bin"),
                  timeout=20)
    fhui.wait_for("the drop's answer", lambda: "copy" in open(log).read())
    assert os.path.exists(outside)


fhui.run_case(body, prepare=prepare)
