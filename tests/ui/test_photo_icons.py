"""A folder of photos in list mode: each visible row's icon becomes a small picture of its photo
a moment after the list stops, the pictures go to the desktop's shared thumbnail cache, and a
jump to the end fills the rows shown there too."""
import hashlib, os, subprocess, urllib.parse
import fhui

CONVERT = "/usr/bin/convert"
PHOTOS = 60


def prepare(home):
    folder = home + "/photos"
    os.makedirs(folder)
    subprocess.run([CONVERT, "-size", "640x480", "xc:#ff0000", folder + "/photo-00.jpg"], check=True)
    for i in range(1, PHOTOS):
        os.link(folder + "/photo-00.jpg", folder + "/photo-%02d.jpg" % i)
    with open(folder + "/notes.txt", "w") as f:
        f.write("not a picture")


def cache_entry(home, path):
    uri = "file://" + urllib.parse.quote(path)
    return home + "/.cache/thumbnails/normal/" + hashlib.md5(uri.encode()).hexdigest() + ".png"


def visible_rows(s, table):
    """Row indexes whose cells lie inside the list's own area on screen."""
    import pyatspi
    x, y, w, h = s.extents(table)
    t = table.queryTable()
    out = []
    for r in range(t.nRows):
        cx, cy, cw, ch = s.extents(t.getAccessibleAt(r, 0))
        if ch > 0 and cy >= y and cy + ch <= y + h:
            out.append(r)
    return out


def icon_colour(s, table, row):
    """The colour at the centre of a row's icon, from a screenshot."""
    t = table.queryTable()
    x, y, w, h = s.extents(t.getAccessibleAt(row, 0))
    shot = os.path.join(s.tmp, "shot.png")
    fhui.screenshot(s, shot)
    out = subprocess.run([CONVERT, shot, "-crop", "1x1+%d+%d" % (x + w // 2, y + h // 2), "-depth", "8",
                          "txt:"], capture_output=True, text=True).stdout
    # "0,0: (255,0,0)  #FF0000  red"
    rgb = out.split("\n")[1].split("(")[1].split(")")[0].split(",")
    return tuple(int(float(v)) for v in rgb[:3])


def reddish(c):
    return c[0] > 200 and c[1] < 60 and c[2] < 60


def body(s):
    frame = fhui.main_frame(s)
    left, _ = fhui.pane_tables(s, frame)
    folder = s.home + "/photos"
    fhui.wait_for("the photos in the left list", lambda: "photo-05" in fhui.names(s, left))
    names = fhui.names(s, left)
    shown = [names[r] for r in visible_rows(s, left) if names[r].startswith("photo-")]
    assert len(shown) >= 10, shown
    fhui.wait_for("thumbnails of the visible photos",
                  lambda: all(os.path.exists(cache_entry(s.home, "%s/%s.jpg" % (folder, n))) for n in shown),
                  timeout=20)
    first = names.index(shown[0])
    fhui.wait_for("a red icon on the first photo's row", lambda: reddish(icon_colour(s, left, first)))
    notes = names.index("notes")
    assert not reddish(icon_colour(s, left, notes)), "the text file shows a picture"

    # The end of the list: its rows get their pictures once it stops there.
    s.key("End")
    last = "photo-%02d" % (PHOTOS - 1)
    fhui.wait_for("thumbnail of the last photo",
                  lambda: os.path.exists(cache_entry(s.home, "%s/%s.jpg" % (folder, last))), timeout=20)
    fhui.wait_for("a red icon on the last photo's row",
                  lambda: reddish(icon_colour(s, left, fhui.names(s, left).index(last))))
    screenshot = os.environ.get("FH_UI_ARTIFACTS")
    if screenshot:
        os.makedirs(screenshot, exist_ok=True)
        fhui.screenshot(s, os.path.join(screenshot, "photo_icons.png"))


fhui.run_case(body, args=[lambda home: home + "/photos"], prepare=prepare)
