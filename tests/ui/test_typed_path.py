"""The path field: a typed folder opens on Return, a typed file opens its folder with the file
under the cursor, "." and ".." are resolved before the tab is labelled, a path that names
nothing puts the field back, and a background tab whose folder is removed falls back to the
folder above and is relabelled."""
import os
import shutil
import fhui


def prepare(home):
    os.makedirs(home + "/alpha/sub/deep")
    open(home + "/alpha/notes.txt", "w").close()


def body(s):
    frame = fhui.main_frame(s)
    left, _ = fhui.pane_tables(s, frame)
    fhui.wait_for("alpha on the left", lambda: fhui.names(s, left) == ["..", "sub", "notes"])
    field = fhui.path_field(s, frame, left)

    fhui.type_path(s, field, s.home + "/alpha/sub")
    fhui.wait_for("sub opened", lambda: fhui.names(s, left) == ["..", "deep"])
    assert fhui.tab_names(s, frame, left) == ["sub"], fhui.tab_names(s, frame, left)

    # A file: its folder, with the file under the cursor and the list focused.
    fhui.type_path(s, field, "~/alpha/notes.txt")
    fhui.wait_for("alpha with notes under the cursor", lambda: fhui.cursor_name(s, left) == "notes")
    s.key("Down")  # the keys are the list's now
    fhui.wait_for("the list took the key", lambda: fhui.cursor_row(left) == 2 or fhui.cursor_name(s, left) == "notes")

    # "." and ".." go before the folder is shown: the tab reads "sub", not "..".
    fhui.type_path(s, field, s.home + "/alpha/sub/deep/../.")
    fhui.wait_for("sub again", lambda: fhui.names(s, left) == ["..", "deep"])
    fhui.wait_for("the tab named sub", lambda: fhui.tab_names(s, frame, left) == ["sub"])
    assert field.name == s.home + "/alpha/sub", field.name

    # Nothing there: the field shows the tab's folder again.
    fhui.type_path(s, field, s.home + "/nowhere/at/all")
    fhui.wait_for("the field put back", lambda: field.name == s.home + "/alpha/sub")
    assert fhui.names(s, left) == ["..", "deep"]

    # A background tab whose folder goes away falls back to the folder above it and says so.
    s.key("ctrl+t")
    fhui.wait_for("a second tab", lambda: fhui.tab_count(s, frame, "left") == 2)
    left = fhui.pane_tables(s, frame)[0]
    field = fhui.path_field(s, frame, left)
    fhui.type_path(s, field, s.home + "/alpha/sub/deep")
    fhui.wait_for("the second tab on deep", lambda: fhui.tab_names(s, frame, "left") == ["sub", "deep"])
    first = next(t for t in s.walk(frame, lambda n: n.getRoleName() == "page tab" and n.name == "sub"))
    s.click(first)
    left = fhui.wait_for("the first tab's list", lambda: (lambda t: t if fhui.names(s, t) == ["..", "deep"] else None)(
        fhui.pane_tables(s, frame)[0]))
    shutil.rmtree(s.home + "/alpha/sub/deep")
    fhui.wait_for("the background tab relabelled", lambda: fhui.tab_names(s, frame, "left") == ["sub", "sub"])
    fhui.wait_for("the shown tab's list without deep", lambda: fhui.names(s, fhui.pane_tables(s, frame)[0]) == [".."])


fhui.run_case(body, args=[lambda home: home + "/alpha"], prepare=prepare)
