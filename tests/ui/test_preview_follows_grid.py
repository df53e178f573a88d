"""In the thumbnail grid, F3 shows the cursor's item in the preview window over the other pane,
the whole tab with its bars; the arrows move through the grid and the preview follows: a text
file, then a picture with its pixel size. The picture, one colour saved with a two-colour palette,
shows in its colour in the grid."""
import os
import subprocess
import fhui, fhpointer


def prepare(home):
    os.makedirs(home + "/project")
    with open(home + "/project/a.txt", "w") as f:
        f.write("alpha\n")
    subprocess.run(["/usr/bin/convert", "-size", "640x480", "xc:#3070c0", home + "/project/pic.png"], check=True)


def preview(s, frame):
    return fhui.preview_window(s, frame, ("a.txt", "pic.png"))


title = fhui.preview_title


def body(s):
    frame = fhui.main_frame(s)
    left, right = fhui.pane_tables(s, frame)
    fhui.wait_for("the work folder", lambda: fhui.names(s, left) == ["..", "a", "pic"])
    # The right pane's tab: its list and the status line below it.
    rx, ry, rw, rh = s.extents(right)
    status = next(n for n in s.walk(frame, lambda n: n.getRoleName() == "label" and " marked, File: " in (n.name or ""))
                  if s.extents(n)[0] >= rx)
    sx, sy, sw, sh = s.extents(status)
    tab_bottom = sy + sh
    assert tab_bottom > ry + rh, (s.extents(status), (rx, ry, rw, rh))

    s.key("ctrl+alt+2")
    grid = fhui.wait_for("the thumbnail grid", lambda: next(iter(fhpointer.grids(s, frame)), None))
    # The picture, a flat one of two palette colours, in its own colour: the cell frame sits 8
    # below the grid square's top, the picture of 200 4 below that.
    x, y, w, h = s.extents(fhpointer.cell(s, grid, "pic"))
    fhui.wait_for("pic.png's picture", lambda: fhpointer.near(fhpointer.pixel(s, x + w // 2, y + 112), (0x30, 0x70, 0xc0)))
    s.key("Right")  # a.txt
    s.key("F3")
    shown = fhui.wait_for("the preview of a.txt", lambda: (lambda p: p if p and p.name == "a.txt" else None)(
        preview(s, frame)))
    px, py, pw, ph = s.extents(shown)
    assert (px, pw) == (rx + 1, rw - 2), (s.extents(shown), (rx, ry, rw, rh))
    # Down to the tab's bottom, over the status line too.
    assert py + ph >= tab_bottom - 2, (s.extents(shown), tab_bottom)
    assert title(s, shown).startswith("a.txt <"), title(s, shown)

    s.key("Right")  # pic.png
    fhui.wait_for("the preview of pic.png", lambda: (lambda p: p and p.name == "pic.png")(preview(s, frame)))
    fhui.wait_for("the picture's pixel size", lambda: "(640x480)" in (title(s, preview(s, frame)) or ""))
    # The grid kept the keys.
    fhui.wait_for("the grid's cursor text", lambda: any((n or "").startswith("pic.png <") for _, n in s.texts(frame)))
    fhui.screenshot(s, os.environ.get("FH_UI_ARTIFACTS", s.tmp) + "/preview_over_grid.png")
    s.key("Escape")
    fhui.wait_for("the preview to close", lambda: preview(s, frame) is None)


fhui.run_case(body, args=[lambda home: home + "/project"], prepare=prepare)
