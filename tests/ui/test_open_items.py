"""The keyboard's main road through the lists: type-ahead; Return on a document goes to its
default application; Return on a type the preview shows (text, a picture) shows it in the preview
window first and hands it to its application on the second Return, a double-click likewise;
Return and a double-click into a folder, Backspace back up with the cursor on the folder left,
Tab to the other pane, and a file no application takes, which says so."""
import os
import fhui

PNG = bytes.fromhex("89504e470d0a1a0a0000000d49484452000000010000000108060000001f15c4890000000d"
                    "49444154789c6360000002000154a24f5d0000000049454e44ae426082")


def prepare(home):
    os.makedirs(home + "/docs/sub/inner")
    with open(home + "/docs/notes.txt", "w") as f:
        f.write("plain words\n")
    with open(home + "/docs/readme.md", "w") as f:
        f.write("# marked down\n")
    with open(home + "/docs/photo.png", "wb") as f:
        f.write(PNG)
    with open(home + "/docs/blob.bin", "wb") as f:
        f.write(bytes(range(256)) * 4)
    fhui.install_recorder(home, ["text/plain", "text/markdown", "image/png"])


def preview_of(s, frame):
    """The name the preview window on screen shows, or None."""
    shown = fhui.preview_window(s, frame, ("notes.txt", "photo.png"))
    return shown.name if shown else None


def body(s):
    record = s.home + "/recorder.log"
    frame = fhui.main_frame(s)
    left, right = fhui.pane_tables(s, frame)
    fhui.wait_for("docs on the left",
                  lambda: fhui.names(s, left) == ["..", "sub", "blob", "notes", "photo", "readme"])
    s.click_row(left, 0)

    # Type-ahead puts the cursor on the first name that holds the letters.
    s.type("rea")
    fhui.wait_for("the cursor on readme", lambda: fhui.cursor_name(s, left) == "readme")
    s.key("Return")
    launched = lambda name: [a for a in fhui.recorded_launches(record) if a == [os.fsencode(s.home + "/docs/" + name)]]
    fhui.wait_for("readme.md handed to its application", lambda: launched("readme.md"))

    # Text: the preview first, the application on the second Return, which closes the preview.
    s.key("Escape")
    s.type("no")
    fhui.wait_for("the cursor on notes", lambda: fhui.cursor_name(s, left) == "notes")
    s.key("Return")
    fhui.wait_for("notes.txt in the preview", lambda: preview_of(s, frame) == "notes.txt")
    assert not launched("notes.txt"), fhui.recorded_launches(record)
    s.key("Return")
    fhui.wait_for("notes.txt handed to its application", lambda: launched("notes.txt"))
    fhui.wait_for("the preview closed", lambda: preview_of(s, frame) is None)

    # A picture, by double-clicks.
    row = fhui.names(s, left).index("photo")
    s.click_row(left, row, double=True)
    fhui.wait_for("photo.png in the preview", lambda: preview_of(s, frame) == "photo.png")
    assert not launched("photo.png"), fhui.recorded_launches(record)
    s.click_row(left, row, double=True)
    fhui.wait_for("photo.png handed to its application", lambda: launched("photo.png"))
    fhui.wait_for("the preview closed", lambda: preview_of(s, frame) is None)

    # Into a folder with a double-click, and back up with Backspace: the cursor is on it.
    s.click_row(left, fhui.names(s, left).index("sub"), double=True)
    fhui.wait_for("inside sub", lambda: fhui.names(s, left) == ["..", "inner"])
    s.key("Return")  # the cursor is on ".."
    fhui.wait_for("back in docs", lambda: fhui.names(s, left)[1] == "sub")
    fhui.wait_for("the cursor on sub", lambda: fhui.cursor_name(s, left) == "sub")
    s.key("Return")
    fhui.wait_for("inside sub again", lambda: fhui.names(s, left) == ["..", "inner"])
    s.key("BackSpace")
    fhui.wait_for("the cursor on sub after Backspace", lambda: fhui.cursor_name(s, left) == "sub")

    # No application for the file: an error box that says why.
    s.key("Escape")
    s.type("blo")
    fhui.wait_for("the cursor on blob", lambda: fhui.cursor_name(s, left) == "blob")
    s.key("Return")
    box = s.alert(containing=None)
    texts = s.labels(box)
    assert "ERROR" in texts, texts
    assert any("application" in t.lower() for t in texts), texts
    s.key("Return")
    fhui.wait_for("the box gone", lambda: not [w for w in s.top_windows() if w.getRoleName() == "alert"])

    # Tab: the other pane's list takes the keys.
    before = fhui.cursor_name(s, left)
    s.key("Tab")
    s.type("doc")
    fhui.wait_for("the right cursor on docs", lambda: fhui.cursor_name(s, right) == "docs")
    assert fhui.cursor_name(s, left) == before


fhui.run_case(body, args=[lambda home: home + "/docs"], prepare=prepare)
