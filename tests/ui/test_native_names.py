"""Names that are not UTF-8: listed, counted and sorted like any other (drawn with U+FFFD),
copied and put in the Trash byte for byte, entered, noticed by the folder watch, kept as the
tab's folder in the settings and restored at the next start, byte for byte."""
import os
import urllib.parse
import fhui

ODD_FILE = b"caf\xe9.txt"
ODD_DIR = b"dir\xff"


def prepare(home):
    raw = os.fsencode(home) + b"/raw"
    os.makedirs(raw + b"/" + ODD_DIR)
    for name in (ODD_FILE, b"plain.txt"):
        with open(raw + b"/" + name, "wb") as f:
            f.write(b"x")
    with open(raw + b"/" + ODD_DIR + b"/in\xfe.txt", "wb") as f:
        f.write(b"y")


def body(s):
    raw = os.fsencode(s.home) + b"/raw"
    frame = fhui.main_frame(s)
    left, _ = fhui.pane_tables(s, frame)
    fhui.wait_for("every name listed", lambda: fhui.names(s, left) == ["..", "dir\ufffd", "caf\ufffd", "plain"])
    assert fhui.status_line(s, frame, left).startswith("0B marked, File: 0/2, DIRs: 0/1"), \
        fhui.status_line(s, frame, left)

    # A new file with such a name shows up by itself.
    with open(raw + b"/new\xfd.txt", "wb") as f:
        f.write(b"z")
    fhui.wait_for("the watch listing new\\xfd.txt", lambda: "new\ufffd" in fhui.names(s, left))

    # F5 copies it byte for byte to the other pane's folder (home), F8 puts it in the Trash.
    s.click_row(left, fhui.names(s, left).index("caf\ufffd"))
    fhui.wait_for("the cursor on caf\\xe9.txt", lambda: fhui.cursor_name(s, left) == "caf\ufffd")
    s.key("F5")
    s.window("Copy")
    s.key("Return")
    fhui.wait_for("caf\\xe9.txt copied", lambda: os.path.exists(os.fsencode(s.home) + b"/" + ODD_FILE))
    s.key("F8")
    s.click(fhui.button(s, s.alert(containing="Trash"), "Yes"))
    trash = os.fsencode(s.home) + b"/.local/share/Trash"
    fhui.wait_for("caf\\xe9.txt in the Trash", lambda: os.path.exists(trash + b"/files/" + ODD_FILE))
    with open(trash + b"/info/" + ODD_FILE + b".trashinfo", "rb") as f:
        path = next(line[5:] for line in f.read().split(b"\n") if line.startswith(b"Path="))
    assert urllib.parse.unquote_to_bytes(path) == raw + b"/" + ODD_FILE, path
    fhui.wait_for("caf\\xe9.txt gone from the list", lambda: "caf\ufffd" not in fhui.names(s, left))

    # Into the folder: its name on the tab, its files listed.
    s.click_row(left, 1)
    s.key("Return")
    fhui.wait_for("inside dir\\xff", lambda: fhui.names(s, left) == ["..", "in\ufffd"])
    assert fhui.tab_names(s, frame, left) == ["dir\ufffd"], fhui.tab_names(s, frame, left)

    # The tab's folder goes into the settings as its bytes, and comes back.
    s.key("ctrl+q")
    assert s.wait_exit(20) == 0
    _, top = fhui.unarchive(fhui.settings_paths(s.home)["settings"])
    saved = top["_Settings"]["leftPaneViews"][0]["path"]
    assert saved == raw + b"/" + ODD_DIR, saved
    s.start_app()
    frame = fhui.main_frame(s)
    left, _ = fhui.pane_tables(s, frame)
    fhui.wait_for("dir\\xff restored", lambda: fhui.names(s, left) == ["..", "in\ufffd"])


fhui.run_case(body, args=[lambda home: home + "/raw"], prepare=prepare)
