"""A folder of photos as thumbnails: the View menu's key switches the list to the grid, each
photo's cell shows its picture and a folder of pictures its preview, the arrows move the cursor
and its text names the photo's pixel size, Space marks with the badge, the zoom slider makes the
cells larger, and back in the list the folder shows its preview as its icon."""
import os, subprocess
import fhui, fhpointer

CONVERT = "/usr/bin/convert"
COLOURS = [(230, 30, 30), (30, 160, 40), (40, 60, 220), (240, 200, 20), (150, 40, 180), (20, 180, 190)]


def prepare(home):
    folder = home + "/photos"
    os.makedirs(folder + "/album")
    for i, (r, g, b) in enumerate(COLOURS):
        subprocess.run([CONVERT, "-size", "640x480", "xc:rgb(%d,%d,%d)" % (r, g, b),
                        folder + "/photo-%02d.jpg" % i], check=True)
    for i in range(3):
        r, g, b = COLOURS[i]
        subprocess.run([CONVERT, "-size", "300x200", "xc:rgb(%d,%d,%d)" % (r, g, b),
                        folder + "/album/pic-%d.jpg" % i], check=True)
    with open(folder + "/album/notes.txt", "w") as f:
        f.write("notes")


def picture_centre(s, node, edge=200):
    """The middle of a cell's picture: the cell frame sits 8 below the grid square's top, the
    picture 4 below that."""
    x, y, w, h = s.extents(node)
    return x + w // 2, y + 12 + edge // 2


def body(s):
    frame = fhui.main_frame(s)
    left, _ = fhui.pane_tables(s, frame)
    fhui.wait_for("the photos", lambda: "photo-05" in fhui.names(s, left))
    s.key("ctrl+alt+2")
    grid = fhui.wait_for("the thumbnail grid", lambda: next(iter(fhpointer.grids(s, frame)), None))
    names = [n for n, _ in fhpointer.cells(s, grid)]
    assert names[:3] == ["..", "album", "photo-00"], names
    for i in (0, 1):
        node = fhpointer.cell(s, grid, "photo-%02d" % i)
        fhui.wait_for("photo %d's picture" % i, lambda: fhpointer.near(fhpointer.pixel(s, *picture_centre(s, node)),
                                                                        COLOURS[i]))
    # The folder's preview holds its three pictures.
    album = fhpointer.cell(s, grid, "album")
    ax, ay, aw, ah = s.extents(album)
    left_edge = ax + (aw - 200) // 2

    def preview_colours():
        found = set()
        for px, py in ((98, 145), (263, 145), (98, 250), (263, 250)):
            rgb = fhpointer.pixel(s, left_edge + px * 200 // 360, ay + 12 + py * 200 // 360)
            found |= {i for i, c in enumerate(COLOURS[:3]) if fhpointer.near(rgb, c)}
        return found == {0, 1, 2}
    fhui.wait_for("the album's preview", preview_colours, timeout=20)

    # The cursor text follows the arrows.
    s.key("Right", "Right")
    fhui.wait_for("the cursor text", lambda: any((n or "").startswith("photo-00.jpg <") and "(640x480)" in n
                                                 for _, n in s.texts(frame)))
    # Space marks: the cell takes the marked tint and the badge in its top right corner.
    s.key("space")
    fhui.wait_for("the mark in the status line", lambda: any("File: 1/6" in (n or "") for _, n in s.texts(frame)))
    node = fhpointer.cell(s, grid, "photo-00")
    x, y, w, h = s.extents(node)
    cell_right = x + (w + 208) // 2
    badge = fhpointer.pixel(s, cell_right - 14, y + 8 + 6)  # above the badge's tick
    assert fhpointer.near(badge, (31, 111, 214), 50), badge
    shots = os.environ.get("FH_UI_ARTIFACTS", s.tmp)
    os.makedirs(shots, exist_ok=True)
    fhui.screenshot(s, os.path.join(shots, "thumbnail-grid.png"))

    # The slider: to its end the cells grow to a picture of 360.
    slider = next(n for n in s.walk(frame, lambda n: n.getRoleName() == "slider" and n.name == "Thumbnail Size")
                  if s.extents(n)[2] > 0)
    before_height = s.extents(node)[3]
    fhpointer.click(s, *fhpointer.centre(s, slider))
    s.key("End")

    fhui.wait_for("larger cells", lambda: s.extents(fhpointer.cell(s, fhpointer.grids(s, frame)[0], "photo-00"))[3]
                  >= before_height + 160)

    # Back to the list: the folder's icon is its preview.
    fhpointer.click(s, *fhpointer.centre(s, fhpointer.grids(s, frame)[0]))
    s.key("ctrl+alt+1")
    fhui.wait_for("the list again", lambda: not fhpointer.grids(s, frame))
    left, _ = fhui.pane_tables(s, frame)
    row = fhui.names(s, left).index("album")
    icon = left.queryTable().getAccessibleAt(row, 0)
    ix, iy, iw, ih = s.extents(icon)
    # The icon, the preview made small, holds the three pictures' colours.
    shot = os.path.join(s.tmp, "list.png")
    fhui.screenshot(s, shot)
    out = subprocess.run([CONVERT, shot, "-crop", "%dx%d+%d+%d" % (iw, ih, ix, iy), "-depth", "8", "txt:-"],
                         capture_output=True, text=True).stdout
    seen = set()
    for line in out.splitlines()[1:]:
        rgb = tuple(int(float(v)) for v in line.split("(")[1].split(")")[0].split(",")[:3])
        seen |= {i for i, c in enumerate(COLOURS[:3]) if fhpointer.near(rgb, c, 60)}
    assert seen == {0, 1, 2}, seen


fhui.run_case(body, args=[lambda home: home + "/photos"], prepare=prepare)
