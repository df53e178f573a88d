"""F3 shows the cursor's item in the preview window over the other pane, status line included,
while the list keeps the keys: the arrows move on and the preview follows (a text file, a picture
with its pixel size, a folder); Escape closes it. In the thumbnail grid the preview follows the
grid's cursor the same way."""
import os
import subprocess
import fhui, fhpointer


def prepare(home):
    os.makedirs(home + "/project/sub")
    with open(home + "/project/a.txt", "w") as f:
        f.write("alpha\n")
    with open(home + "/project/b.txt", "w") as f:
        f.write("beta\n")
    subprocess.run(["/usr/bin/convert", "-size", "640x480", "xc:#3070c0", home + "/project/pic.png"], check=True)


def preview(s, frame):
    return fhui.preview_window(s, frame, ("a.txt", "b.txt", "pic.png", "sub"))


title = fhui.preview_title


def inside(inner, outer):
    ix, iy, iw, ih = inner
    ox, oy, ow, oh = outer
    return ox <= ix and ix + iw <= ox + ow and oy <= iy and iw > 0 and ih > 0


def body(s):
    frame = fhui.main_frame(s)
    left, right = fhui.pane_tables(s, frame)
    fhui.wait_for("the work folder", lambda: fhui.names(s, left) == ["..", "sub", "a", "b", "pic"])
    s.key("Down", "Down")  # a.txt
    s.key("F3")
    shown = fhui.wait_for("the preview of a.txt", lambda: (lambda p: p if p and p.name == "a.txt" else None)(
        preview(s, frame)))
    # Over the right pane, one pixel inside it; the left list keeps the keys.
    rx, ry, rw, rh = s.extents(right)
    px, py, pw, ph = s.extents(shown)
    assert (px, pw) == (rx + 1, rw - 2), (s.extents(shown), s.extents(right))
    # Down to the bottom of the tab: over the status line under the list too.
    assert py <= ry + 1 and py + ph > ry + rh, (s.extents(shown), s.extents(right))
    assert title(s, shown).startswith("a.txt <"), title(s, shown)
    fhui.screenshot(s, os.environ.get("FH_UI_ARTIFACTS", s.tmp) + "/preview_text.png")

    s.key("Down")
    fhui.wait_for("the preview of b.txt", lambda: preview(s, frame).name == "b.txt")
    s.key("Down")
    fhui.wait_for("the preview of pic.png", lambda: preview(s, frame).name == "pic.png")
    fhui.wait_for("the picture's pixel size in the title", lambda: "(640x480)" in (title(s, preview(s, frame)) or ""))
    fhui.screenshot(s, os.environ.get("FH_UI_ARTIFACTS", s.tmp) + "/preview_picture.png")
    s.key("Up", "Up", "Up")
    fhui.wait_for("the preview of the folder", lambda: preview(s, frame).name == "sub")
    assert title(s, preview(s, frame)).startswith("sub <DIR> ")

    s.key("Escape")
    fhui.wait_for("the preview to close", lambda: preview(s, frame) is None)
    # Return on a type that opens in the preview shows it there first.
    s.key("Down")  # a.txt
    s.key("Return")
    fhui.wait_for("the preview of a.txt after Return", lambda: (lambda p: p and p.name == "a.txt")(preview(s, frame)))

    # The grid's cursor, moved by its arrows, takes the preview along.
    s.key("Escape")
    fhui.wait_for("the preview to close", lambda: preview(s, frame) is None)
    s.key("ctrl+alt+2")
    fhui.wait_for("the grid", lambda: next(iter(fhpointer.grids(s, frame)), None))
    s.key("F3")
    first = fhui.wait_for("the preview from the grid", lambda: preview(s, frame)).name
    order = ["sub", "a.txt", "b.txt", "pic.png"]
    assert first in order[:-1], first
    s.key("Right")
    fhui.wait_for("the preview of the grid's next item",
                  lambda: (lambda p: p and p.name == order[order.index(first) + 1])(preview(s, frame)))
    fhui.screenshot(s, os.environ.get("FH_UI_ARTIFACTS", s.tmp) + "/preview_grid.png")


fhui.run_case(body, args=[lambda home: home + "/project"], prepare=prepare)
