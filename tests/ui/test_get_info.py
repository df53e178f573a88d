"""Get Info from the keyboard: Ctrl+I on a folder of three files and a subfolder of two opens its
window, which counts 5 files and 2 folders; on a file of 1,536 bytes it shows the size, the
permissions and the owner at once. With no file manager on the bus, asking for its window says so.
Escape closes each information window."""
import os
import pwd
import re
import subprocess
import fhui


def prepare(home):
    work = home + "/work"
    for name, size in (("box/a.txt", 10), ("box/b.txt", 20), ("box/.hidden", 30),
                       ("box/sub/c.txt", 40), ("box/sub/d.txt", 50), ("report.bin", 1536)):
        os.makedirs(os.path.dirname(os.path.join(work, name)), exist_ok=True)
        with open(os.path.join(work, name), "wb") as f:
            f.write(b"x" * size)
    os.chmod(work + "/report.bin", 0o640)
    os.makedirs(home + "/.config/Fernhollow", exist_ok=True)
    fhui.archive(fhui.settings_paths(home)["settings"], "_Settings", fhui.settings(work, home))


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


def body(s):
    frame = fhui.main_frame(s)
    left, right = fhui.pane_tables(s, frame)
    fhui.wait_for("the work folder", lambda: fhui.names(s, left) == ["..", "box", "report"])
    x, y, w, h = s.extents(left)
    subprocess.run(["xdotool", "mousemove", str(x + w // 2), str(y + h - 20), "click", "1"], env=s.env)

    s.key("Home", "Down")
    fhui.wait_for("the cursor on box", lambda: list(left.queryTable().getSelectedRows()) == [1])
    s.key("ctrl+i")
    box = info_window(s, "box Info")
    fhui.wait_for("the count of box", lambda: any(n.endswith("5 files, 2 folders") for n in labels(s, box)),
                  timeout=20)
    fhui.screenshot(s, os.path.join(os.environ.get("FH_UI_ARTIFACTS", s.tmp), "get-info-folder.png"))
    said = labels(s, box)
    assert any(n.startswith("150B (150 bytes)") for n in said), said
    close(s, "box Info")

    s.key("Down")
    fhui.wait_for("the cursor on report", lambda: list(left.queryTable().getSelectedRows()) == [2])
    s.key("ctrl+i")
    report = info_window(s, "report.bin Info")
    said = labels(s, report)
    assert "report.bin" in said and "rw-r-----" in said, said
    assert "2KB (1,536 bytes)" in said, said
    assert pwd.getpwuid(os.getuid()).pw_name in said, said
    assert s.home + "/work" in said, said

    # Nobody owns the desktop's file manager name on this bus.
    button = next(b for b in s.buttons(report) if b.name == "File Manager Info")
    bx, by, bw, bh = s.extents(button)
    subprocess.run(["xdotool", "mousemove", str(bx + bw // 2), str(by + bh // 2), "click", "1"], env=s.env)
    alert = fhui.wait_for("the refusal", lambda: next(iter(shown(s, ("alert", "dialog"), "ERROR")), None))
    assert "No file manager answered to show the item." in [n for _, n in s.texts(alert)]
    s.key("Return")
    fhui.wait_for("the refusal to close", lambda: not shown(s, ("alert", "dialog"), "ERROR"))
    close(s, "report.bin Info")

    s.key("ctrl+q")
    assert s.wait_exit(20) == 0, "the program did not quit cleanly"


fhui.run_case(body, args=[lambda home: home + "/work"], prepare=prepare)
