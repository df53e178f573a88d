"""Get Info from the keyboard: Ctrl+I on a folder of three files and a subfolder of two opens its
window, which counts 5 files and 2 folders; on a file of 1,536 bytes it shows the size, the
permissions and the owner at once; on a folder of pictures its preview shows the pictures; on a
package whose content grew since the list measured it, the count puts the new size into the list.
With no file manager on the bus, asking for its window says so. Escape closes each information
window."""
import os
import pwd
import re
import subprocess
import fhui
import fhpointer

CONVERT = "/usr/bin/convert"
COLOURS = [(230, 30, 30), (30, 160, 40), (40, 60, 220)]


def prepare(home):
    work = home + "/project"
    for name, size in (("box/a.txt", 10), ("box/b.txt", 20), ("box/.hidden", 30),
                       ("box/sub/c.txt", 40), ("box/sub/d.txt", 50), ("report.bin", 1536)):
        os.makedirs(os.path.dirname(os.path.join(work, name)), exist_ok=True)
        with open(os.path.join(work, name), "wb") as f:
            f.write(b"x" * size)
    os.chmod(work + "/report.bin", 0o640)
    os.makedirs(work + "/album")
    for i, (r, g, b) in enumerate(COLOURS):
        subprocess.run([CONVERT, "-size", "300x200", "xc:rgb(%d,%d,%d)" % (r, g, b),
                        work + "/album/pic-%d.jpg" % i], check=True)
    os.makedirs(work + "/Thing.app/Contents")
    with open(work + "/Thing.app/Contents/data", "wb") as f:
        f.write(b"p" * 100)
    # The list makes no folder pictures of its own: the information window makes the album's.
    settings = fhui.settings(work, home)
    settings.fields = [(k, False if k == "isThumbnailLoad" else v) for k, v in settings.fields]
    os.makedirs(home + "/.config/Fernhollow", exist_ok=True)
    fhui.archive(fhui.settings_paths(home)["settings"], "_Settings", settings)


def shown(s, roles, name):
    import pyatspi
    return [f for f in s.frames(timeout=2) if f.getRoleName() in roles and f.name == name
            and f.getState().contains(pyatspi.STATE_SHOWING)]


def labels(s, frame):
    return [n.name for n in s.walk(frame, lambda n: n.getRoleName() == "label")]


def info_window(s, title):
    return fhui.wait_for("the %r window" % title, lambda: next(iter(shown(s, ("dialog",), title)), None))


def close(s, title):
    s.key("Escape")
    fhui.wait_for("the %r window to close" % title, lambda: not shown(s, ("dialog",), title))


def size_of(s, table, name):
    rows = s.rows(table)
    col = s.headers(table).index("Size")
    return next((r[col] for r in rows if r[s.headers(table).index("Name")] == name), None)


def select(s, table, row):
    s.key("Home", *(["Down"] * row))
    fhui.wait_for("the cursor on row %d" % row, lambda: list(table.queryTable().getSelectedRows()) == [row])


def body(s):
    frame = fhui.main_frame(s)
    left, right = fhui.pane_tables(s, frame)
    fhui.wait_for("the work folder", lambda: fhui.names(s, left) == ["..", "album", "box", "report", "Thing"])
    x, y, w, h = s.extents(left)
    subprocess.run(["xdotool", "mousemove", str(x + w // 2), str(y + h - 20), "click", "1"], env=s.env)

    select(s, left, 2)
    s.key("ctrl+i")
    box = info_window(s, "box Info")
    fhui.wait_for("the count of box", lambda: any(n.endswith("5 files, 2 folders") for n in labels(s, box)),
                  timeout=20)
    fhui.screenshot(s, os.path.join(os.environ.get("FH_UI_ARTIFACTS", s.tmp), "get-info-folder.png"))
    said = labels(s, box)
    assert any(n.startswith("150B (150 bytes)") for n in said), said
    close(s, "box Info")

    select(s, left, 3)
    s.key("ctrl+i")
    report = info_window(s, "report.bin Info")
    said = labels(s, report)
    assert "report.bin" in said and "rw-r-----" in said, said
    assert "2KB (1,536 bytes)" in said, said
    assert pwd.getpwuid(os.getuid()).pw_name in said, said
    assert s.home + "/project" in said, said

    # Nobody owns the desktop's file manager name on this bus.
    button = next(b for b in s.buttons(report) if b.name == "File Manager Info")
    bx, by, bw, bh = s.extents(button)
    subprocess.run(["xdotool", "mousemove", str(bx + bw // 2), str(by + bh // 2), "click", "1"], env=s.env)
    alert = fhui.wait_for("the refusal", lambda: next(iter(shown(s, ("alert", "dialog"), "ERROR")), None))
    assert "No file manager answered to show the item." in [n for _, n in s.texts(alert)]
    s.key("Return")
    fhui.wait_for("the refusal to close", lambda: not shown(s, ("alert", "dialog"), "ERROR"))
    close(s, "report.bin Info")

    # The album's preview: its three pictures in the slots of a folder picture.
    select(s, left, 1)
    s.key("ctrl+i")
    album = info_window(s, "album Info")
    preview = fhui.wait_for("the preview", lambda: next(iter(s.walk(album, lambda n: n.getRoleName() == "image"
                                                                    and s.extents(n)[2:] == (256, 256))), None))
    px, py, _, _ = s.extents(preview)

    def preview_colours():
        found = set()
        # The slots' centres in the 360-pixel folder picture, shown 256 wide.
        for cx, cy in ((98, 145), (263, 145), (98, 250), (263, 250)):
            rgb = fhpointer.pixel(s, px + cx * 256 // 360, py + cy * 256 // 360)
            found |= {i for i, c in enumerate(COLOURS) if fhpointer.near(rgb, c)}
        return found == {0, 1, 2}
    fhui.wait_for("the album's pictures in the preview", preview_colours, timeout=20)
    fhui.screenshot(s, os.path.join(os.environ.get("FH_UI_ARTIFACTS", s.tmp), "get-info-album.png"))
    close(s, "album Info")

    # The package grew inside: the list still shows what it measured, the count the new size.
    fhui.wait_for("the package's measured size", lambda: size_of(s, left, "Thing") == "100B")
    with open(s.home + "/project/Thing.app/Contents/data", "ab") as f:
        f.write(b"q" * 2900)
    select(s, left, 4)
    s.key("ctrl+i")
    thing = info_window(s, "Thing.app Info")
    fhui.wait_for("the count of Thing.app", lambda: any(n.endswith("1 files, 2 folders") for n in labels(s, thing)),
                  timeout=20)
    fhui.wait_for("the new size in the list", lambda: size_of(s, left, "Thing") == "3KB")
    close(s, "Thing.app Info")

    s.key("ctrl+q")
    assert s.wait_exit(20) == 0, "the program did not quit cleanly"


fhui.run_case(body, args=[lambda home: home + "/project"], prepare=prepare)
