"""Mark two items, click the Compress button: the dialog proposes the other pane's
folder joined with the marked items' folder name; Return runs zip in the console, which closes by
itself, and the other pane lists the new archive. F9 on that archive then asks where to unpack it."""
import os, subprocess
import fhui


def prepare(home):
    os.makedirs(home + "/alpha/sub")
    with open(home + "/alpha/sub/inner.txt", "w") as f:
        f.write("inner")
    with open(home + "/alpha/one.txt", "w") as f:
        f.write("one")
    with open(home + "/alpha/two.txt", "w") as f:
        f.write("two")
    os.makedirs(home + "/out")


def dialog_with(s, title):
    return next((f for f in s.frames(timeout=2) if f.name == title and f.getRoleName() == "dialog"), None)


def text_of(s, frame):
    entries = s.walk(frame, lambda n: n.getRoleName() == "text")
    return entries[0].queryText().getText(0, -1) if entries else None


def row_with(s, table, name, ext):
    hs = s.headers(table)
    return next((r for r in s.rows(table) if r[hs.index("Name")] == name and r[hs.index("Ext")] == ext), None)


def body(s):
    frame = fhui.main_frame(s)
    left, right = fhui.pane_tables(s, frame)
    fhui.wait_for("alpha in the left list", lambda: fhui.names(s, left) == ["..", "sub", "one", "two"])
    fhui.wait_for("home in the right list", lambda: "alpha" in fhui.names(s, right))
    # The cursor starts on "..": mark sub and one with Space.
    s.key("Down", "space", "Down", "space")
    button = fhui.wait_for("the Compress button", lambda: next(
        (b for b in s.buttons(frame) if b.name == "Compress [F9]"), None))
    fhui.wait_for("the Compress button enabled", lambda: button.getState().contains(
        __import__("pyatspi").STATE_ENABLED))
    x, y, w, h = s.extents(button)
    subprocess.run(["xdotool", "mousemove", str(x + w // 2), str(y + h // 2), "click", "1"], env=s.env)
    ask = fhui.wait_for("the Compress question", lambda: dialog_with(s, "Compress"))
    archive = s.home + "/alpha.zip"
    fhui.wait_for("the proposed archive", lambda: text_of(s, ask) == archive)
    fhui.screenshot(s, os.path.join(os.environ.get("FH_UI_ARTIFACTS", s.tmp), "compress-question.png"))
    s.key("Return")
    fhui.wait_for("the archive", lambda: os.path.exists(archive), timeout=30)
    # The console closes by itself once zip has ended with status 0.
    fhui.wait_for("the console to close", lambda: not any(
        f.name == "Compress" for f in s.frames(timeout=2)), timeout=30)
    fhui.wait_for("the archive in the right list", lambda: row_with(s, right, "alpha", "zip"), timeout=15)
    listed = subprocess.run(["unzip", "-Z1", archive], capture_output=True, text=True).stdout.split()
    assert sorted(listed) == ["one.txt", "sub/", "sub/inner.txt"], listed

    # The archive alone: F9 asks where to unpack it, the other pane's folder proposed.
    s.key("Tab")
    fhui.wait_for("the focus in the right list", lambda: right.getState().contains(
        __import__("pyatspi").STATE_FOCUSED))
    s.key("End")
    names = fhui.names(s, right)
    # Walk to the archive's row: folders come first, then files by name.
    hs = s.headers(right)
    rows = s.rows(right)
    index = next(i for i, r in enumerate(rows) if r[hs.index("Name")] == "alpha" and r[hs.index("Ext")] == "zip")
    s.key("Home", *(["Down"] * index))
    s.key("F9")
    ask = fhui.wait_for("the Uncompress question", lambda: dialog_with(s, "Uncompress"))
    fhui.wait_for("the proposed target", lambda: text_of(s, ask) == s.home + "/alpha")
    s.key("ctrl+a")
    s.type(s.home + "/out")
    s.key("Return")
    fhui.wait_for("the unpacked files", lambda: os.path.exists(s.home + "/out/sub/inner.txt"), timeout=30)
    fhui.wait_for("the console to close", lambda: not any(
        f.name == "Uncompress" for f in s.frames(timeout=2)), timeout=30)
    assert open(s.home + "/out/one.txt").read() == "one"
    assert not os.path.exists(s.home + "/out/two.txt")


fhui.run_case(body, args=[lambda home: home + "/alpha"], prepare=prepare)
