"""The thumbnail grid in the dark list theme: the cells lie on the theme's dark background, the
names are drawn in its light text colour, and the pictures keep their colours."""
import os, shutil, subprocess
import fhui, fhpointer

CONVERT = "/usr/bin/convert"


def prepare(home):
    os.makedirs(home + "/photos")
    for i, colour in enumerate(("rgb(230,30,30)", "rgb(30,160,40)", "rgb(40,60,220)")):
        subprocess.run([CONVERT, "-size", "400x300", "xc:" + colour, home + "/photos/photo-%d.jpg" % i], check=True)
    os.makedirs(home + "/.config/Fernhollow", exist_ok=True)
    shutil.copy(fhpointer.dark_theme_file(), home + "/.config/Fernhollow/Fernhollow.colorFont")


def lightness(rgb):
    return (max(rgb) + min(rgb)) / 2


def body(s):
    frame = fhui.main_frame(s)
    left, _ = fhui.pane_tables(s, frame)
    fhui.wait_for("the photos", lambda: "photo-1" in fhui.names(s, left))
    s.key("ctrl+alt+2")
    grid = fhui.wait_for("the thumbnail grid", lambda: next(iter(fhpointer.grids(s, frame)), None))
    node = fhpointer.cell(s, grid, "photo-0")
    x, y, w, h = s.extents(node)
    fhui.wait_for("the photo's picture", lambda: fhpointer.near(fhpointer.pixel(s, x + w // 2, y + 112), (230, 30, 30)))
    # Between two cells: the background.
    background = fhpointer.pixel(s, x + 2, y + 2)
    assert lightness(background) < 80, background
    # The name under the picture: some pixels of it much lighter than the background.
    shot = os.path.join(s.tmp, "grid.png")
    fhui.screenshot(s, shot)
    title_y = y + h - 8 - 17 - 8
    out = subprocess.run([CONVERT, shot, "-crop", "%dx%d+%d+%d" % (w - 40, 14, x + 20, title_y), "-depth", "8",
                          "-format", "%[fx:maxima.intensity*255]", "info:"], capture_output=True, text=True).stdout
    assert float(out or 0) > 150, out
    shots = os.environ.get("FH_UI_ARTIFACTS", s.tmp)
    os.makedirs(shots, exist_ok=True)
    fhui.screenshot(s, os.path.join(shots, "thumbnail-grid-dark.png"))


fhui.run_case(body, args=[lambda home: home + "/photos"], prepare=prepare)
