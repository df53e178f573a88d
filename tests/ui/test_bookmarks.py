"""Bookmarks from the keyboard: Ctrl+1 and Ctrl+2 open the first two bookmarks (one named with
"&"), Ctrl+D adds the active folder as a bookmark under a typed name and Ctrl+3 opens it, and the
bookmark editor (Ctrl+Shift+B) renames a bookmark, reorders by a mouse drag, closes with Ctrl+W,
and opens the selected bookmark with Return. The saved settings hold the edited list."""
import os
import time
import fhui


def prepare(home):
    for d in ("project", "alpha/in-alpha", "bb/in-bb"):
        os.makedirs(home + "/" + d)
    st = fhui.settings(home + "/project", home)
    st.fields = [(k, [fhui.KObj("Bookmark", [("Name", "Alpha"), ("Path", home + "/alpha")]),
                      fhui.KObj("Bookmark", [("Name", "B&B"), ("Path", home + "/bb")])])
                 if k == "bookmarks" else (k, v) for k, v in st.fields]
    os.makedirs(os.path.dirname(fhui.settings_paths(home)["settings"]), exist_ok=True)
    fhui.archive(fhui.settings_paths(home)["settings"], "_Settings", st)


def shown_dialogs(s, title):
    """The program's windows of that title on screen (a closed editor is only hidden)."""
    import pyatspi
    return [f for f in s.frames(timeout=2) if f.getRoleName() == "dialog" and f.name == title
            and f.getState().contains(pyatspi.STATE_SHOWING)]


def dialog(s, title):
    return fhui.wait_for("the %r window" % title, lambda: next(iter(shown_dialogs(s, title)), None))


def gone(s, title):
    fhui.wait_for("the %r window to close" % title, lambda: not shown_dialogs(s, title))


def bookmark_table(s, editor):
    return fhui.wait_for("the bookmark table", lambda: next(
        (t for t in s.walk(editor, lambda n: n.getRoleName() == "table")), None))


def bookmark_rows(s, editor):
    return [r[1:] for r in s.rows(bookmark_table(s, editor))]


def open_editor(s):
    """Ctrl+Shift+B, then waits until the keys reach the editor's table."""
    import pyatspi
    s.key("ctrl+shift+b")
    editor = dialog(s, "Edit Bookmarks")
    table = bookmark_table(s, editor)
    fhui.wait_for("the keyboard in the bookmark table",
                  lambda: table.getState().contains(pyatspi.STATE_FOCUSED))
    return editor


def drag_row(s, editor, row, onto_bottom_of):
    """Presses the mouse on a row's name and moves it, in steps, to the lower edge of another."""
    import subprocess
    table = bookmark_table(s, editor).queryTable()
    x, y, w, h = s.extents(table.getAccessibleAt(row, 1))
    _, ty, _, th = s.extents(table.getAccessibleAt(onto_bottom_of, 1))
    start, end = y + h // 2, ty + th - 2

    def xdo(*args):
        subprocess.run(["xdotool", *args], env=s.env)
        time.sleep(0.05)
    xdo("mousemove", str(x + 20), str(start))
    xdo("mousedown", "1")
    for step in range(1, 11):
        xdo("mousemove", str(x + 20), str(start + (end - start) * step // 10))
    time.sleep(0.3)
    xdo("mouseup", "1")


def body(s):
    home = s.home
    frame = fhui.main_frame(s)
    left, right = fhui.pane_tables(s, frame)
    fhui.wait_for("the work folder", lambda: fhui.names(s, left) == [".."])

    s.key("ctrl+1")
    fhui.wait_for("the first bookmark in the left list", lambda: fhui.names(s, left) == ["..", "in-alpha"])
    s.key("ctrl+2")
    fhui.wait_for("the bookmark named B&B", lambda: fhui.names(s, left) == ["..", "in-bb"])

    # Add to Bookmark offers the folder's name; the typed name is kept.
    s.key("ctrl+d")
    add = dialog(s, "Add to Bookmark")
    field = s.walk(add, lambda n: n.getRoleName() in ("text", "entry"))[0].queryText()
    assert field.getText(0, -1) == "bb", field.getText(0, -1)
    s.key("ctrl+a")
    s.type("Mine")
    s.key("Return")
    gone(s, "Add to Bookmark")
    s.key("ctrl+1")
    fhui.wait_for("back at alpha", lambda: fhui.names(s, left) == ["..", "in-alpha"])
    s.key("ctrl+3")
    fhui.wait_for("the added bookmark", lambda: fhui.names(s, left) == ["..", "in-bb"])

    # The editor: rename the second bookmark in place.
    editor = open_editor(s)
    assert bookmark_rows(s, editor) == [["Alpha", home + "/alpha"], ["B&B", home + "/bb"],
                                        ["Mine", home + "/bb"]], bookmark_rows(s, editor)
    s.key("ctrl+Home", "Down")
    s.key("F2")
    s.key("ctrl+a")
    s.type("Beta")
    s.key("Return")
    fhui.wait_for("the renamed bookmark", lambda: bookmark_rows(s, editor)[1][0] == "Beta")
    assert shown_dialogs(s, "Edit Bookmarks"), "the Return that ends the edit must not close the editor"
    fhui.screenshot(s, os.environ.get("FH_UI_ARTIFACTS", s.tmp) + "/bookmark_editor.png")

    # Drag Alpha by the mouse into the gap below Beta; the menus follow.
    drag_row(s, editor, 0, onto_bottom_of=1)
    fhui.wait_for("the reordered list", lambda: [r[0] for r in bookmark_rows(s, editor)] == ["Beta", "Alpha", "Mine"])

    # Ctrl+W closes the editor only; the pane keeps its tab.
    s.key("ctrl+w")
    gone(s, "Edit Bookmarks")
    assert len(fhui.pane_tables(s, frame)) == 2
    s.key("ctrl+1")
    fhui.wait_for("the first bookmark is Beta now", lambda: fhui.names(s, left) == ["..", "in-bb"])

    # Return opens the selected bookmark in the active list and closes the editor.
    editor = open_editor(s)
    s.key("ctrl+Home", "Down")
    s.key("Return")
    gone(s, "Edit Bookmarks")
    fhui.wait_for("the bookmark opened from the editor", lambda: fhui.names(s, left) == ["..", "in-alpha"])

    s.key("ctrl+q")
    assert s.wait_exit(20) == 0, "the program did not quit cleanly"
    _, top = fhui.unarchive(fhui.settings_paths(home)["settings"])
    saved = [(b["Name"], b["Path"]) for b in top["_Settings"]["bookmarks"]]
    assert saved == [("Beta", home + "/bb"), ("Alpha", home + "/alpha"), ("Mine", home + "/bb")], saved


fhui.run_case(body, args=[lambda home: home + "/project"], prepare=prepare)
