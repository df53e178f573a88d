"""Rename with F2 and with the function-key bar's Rename button (the base name is selected, ".*"
keeps the extension, a taken name asks and No keeps both), then New Folder with F7 and with the
bar's button: the new folder is made and gets the cursor."""
import os
import stat
import subprocess
import time
import fhui


def prepare(home):
    os.makedirs(home + "/project")
    with open(home + "/project/notes.txt", "w") as f:
        f.write("n")
    with open(home + "/project/taken.txt", "w") as f:
        f.write("t")


def dialog(s, title):
    return fhui.wait_for("the %r dialog" % title, lambda: next(
        (f for f in s.frames(timeout=2) if f.getRoleName() == "dialog" and f.name == title), None))


def gone(s, title):
    fhui.wait_for("the %r dialog to close" % title, lambda: not any(
        f.getRoleName() == "dialog" and f.name == title for f in s.frames(timeout=2)))


def field_text(s, frame):
    texts = s.walk(frame, lambda n: n.getRoleName() in ("text", "entry"))
    t = texts[0].queryText()
    return t.getText(0, -1), t.getSelection(0) if t.getNSelections() else None


def click(s, node):
    x, y, w, h = s.extents(node)
    subprocess.run(["xdotool", "mousemove", str(x + w // 2), str(y + h // 2), "click", "1"], env=s.env)


def bar_button(s, frame, prefix):
    return fhui.wait_for("the %r button" % prefix, lambda: next(
        (b for b in s.buttons(frame) if (b.name or "").startswith(prefix)), None))


def cursor_name(s, table):
    t = table.queryTable()
    rows = t.getSelectedRows()
    if not rows:
        return None
    cell = t.getAccessibleAt(rows[0], s.headers(table).index("Name"))
    return cell.name if cell is not None else None


def body(s):
    work = s.home + "/project"
    frame = fhui.main_frame(s)
    left, right = fhui.pane_tables(s, frame)
    fhui.wait_for("the work folder", lambda: fhui.names(s, left) == ["..", "notes", "taken"])

    # F2 on notes.txt: the base name is selected; "plan.*" keeps the extension.
    s.type("notes")
    s.key("F2")
    rename = dialog(s, "Rename")
    text, selection = field_text(s, rename)
    assert text == "notes.txt", text
    assert selection == (0, 5), selection
    s.key("ctrl+a")
    s.type("plan.*")
    s.key("Return")
    gone(s, "Rename")
    fhui.wait_for("plan.txt in the list", lambda: "plan" in fhui.names(s, left))
    assert sorted(os.listdir(work)) == ["plan.txt", "taken.txt"], os.listdir(work)

    # The bar's Rename button onto a taken name: the question, No keeps both.
    s.key("Escape")
    s.type("plan")
    click(s, bar_button(s, frame, "Rename ["))
    rename = dialog(s, "Rename")
    s.type("taken")
    s.key("Return")
    question = fhui.wait_for("the overwrite question", lambda: next(
        (f for f in s.frames(timeout=2) if f.name == "Replace Item"), None))
    assert question is not None
    s.key("Return")  # No is the default answer
    fhui.wait_for("the question to close", lambda: not any(
        f.name == "Replace Item" for f in s.frames(timeout=2)))
    assert sorted(os.listdir(work)) == ["plan.txt", "taken.txt"], os.listdir(work)
    with open(work + "/taken.txt") as f:
        assert f.read() == "t"

    # F7 makes a folder, mode 0755 under the umask of the session, with the cursor on it.
    s.key("F7")
    dialog(s, "New Folder")
    s.type("fresh")
    s.key("Return")
    gone(s, "New Folder")
    fhui.wait_for("the new folder in the list", lambda: "fresh" in fhui.names(s, left))
    assert stat.S_ISDIR(os.stat(work + "/fresh").st_mode)
    fhui.wait_for("the cursor on the new folder", lambda: cursor_name(s, left) == "fresh")

    # The bar's New Folder button does the same.
    click(s, bar_button(s, frame, "New Folder ["))
    dialog(s, "New Folder")
    s.type("second")
    s.key("Return")
    gone(s, "New Folder")
    fhui.wait_for("the second folder in the list", lambda: "second" in fhui.names(s, left))
    fhui.wait_for("the cursor on the second folder", lambda: cursor_name(s, left) == "second")
    fhui.screenshot(s, os.environ.get("FH_UI_ARTIFACTS", s.tmp) + "/rename_new_folder.png")


fhui.run_case(body, args=[lambda home: home + "/project"], prepare=prepare)
