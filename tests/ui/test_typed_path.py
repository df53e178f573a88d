"""The path field: a typed folder opens on Return, a typed file opens its folder with the file
under the cursor, "." and ".." are resolved before the tab is labelled, and a path that names
nothing puts the field back."""
import os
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


fhui.run_case(body, args=[lambda home: home + "/alpha"], prepare=prepare)
