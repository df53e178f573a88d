"""A folder of many names sorted by each column through the real window: a new user's list has
its columns fitted to the pane from the start, every header click puts the rows in the order
of the column's rule (folders first, names ignoring case with numbers by value, ties by name),
and the function-key bar follows the cursor and the marks."""
import os
import re
import fhui

EXTS = ["txt", "JPG", "png", "c", "tar.gz", "md", ""]
STEMS = ["item", "Item", "ITEM", "photo", "README", "notes", "Makefile", "a"]


def prepare(home):
    big = home + "/big"
    os.makedirs(big)
    for i in range(40):
        os.mkdir("%s/dir-%d" % (big, i * 7))
    for i in range(560):
        stem = STEMS[i % len(STEMS)]
        ext = EXTS[(i // 3) % len(EXTS)]
        number = "%0*d" % (1 + i % 3, (i * 37) % 250)
        name = "%s-%s%s" % (stem, number, "." + ext if ext else "")
        if os.path.exists(big + "/" + name):
            continue
        with open(big + "/" + name, "wb") as f:
            f.write(b"x" * ((i * 13) % 97))
    fhui.archive(fhui.settings_paths(home)["settings"], "_Settings", fhui.settings(big, home))


def name_key(text):
    """The order of compareNumericIgnoringCase for ASCII names: letters without case, digit runs
    by value (leading zeros dropped, a longer run is larger), each run standing where a digit
    would."""
    out = []
    for run in re.findall(r"[0-9]+|[^0-9]", text):
        if run[0].isdigit():
            digits = run.lstrip("0")
            out += [0x30, len(digits)] + [ord(c) for c in digits]
        else:
            out.append(ord(run.lower()))
    return out


def columns(s, table, wanted):
    t = table.queryTable()
    hs = s.headers(table)
    idx = [hs.index(w) for w in wanted]
    return [tuple(t.getAccessibleAt(r, c).name for c in idx) for r in range(t.nRows)]


def group(size_text):
    return 0 if size_text is None else (1 if size_text == "<DIR>" else 2)


def sorted_by(rows, key):
    keys = [key(r) for r in rows]
    return all(a <= b for a, b in zip(keys, keys[1:]))


def header(s, table, title):
    t = table.queryTable()
    return next(t.getColumnHeader(c) for c in range(t.nColumns) if t.getColumnHeader(c).name == title)


def body(s):
    frame = fhui.main_frame(s)
    left, _ = fhui.pane_tables(s, frame)
    count = len(os.listdir(s.home + "/big")) + 1
    fhui.wait_for("the big folder", lambda: left.queryTable().nRows == count)

    # A new user's columns fill the list's width from the start: no horizontal scroll bar.
    t = left.queryTable()
    width = sum(s.extents(t.getColumnHeader(c))[2] for c in range(t.nColumns))
    list_width = s.extents(left)[2]
    assert list_width - 40 <= width <= list_width, (width, list_width)

    # Loaded by name: "..", the folders, then the files, names in their order.
    rows = columns(s, left, ["Name", "Ext", "Size"])
    assert rows[0][0] == "..", rows[:3]
    assert sorted_by(rows[1:], lambda r: (group(r[2]), name_key(r[0]))), rows[:20]

    # Each header click sorts by its column; the first click on a column sorts it ascending.
    for title, key in (
            ("Ext", lambda r: (group(r[2]), r[1] != "", name_key(r[1]), name_key(r[0]))),
            ("Kind", lambda r: (group(r[2]), name_key(r[3]), name_key(r[0]))),
            ("Size", lambda r: (group(r[2]), int(re.sub(r"[^0-9]", "", r[2]) or 0) if r[2] != "<DIR>" else 0,
                                name_key(r[0])))):
        s.click(header(s, left, title))
        fhui.wait_for("sorted by " + title, lambda: sorted_by(
            columns(s, left, ["Name", "Ext", "Size", "Kind"])[1:], key))
    # A second click on Name after another column sorts names descending.
    s.click(header(s, left, "Name"))
    fhui.wait_for("names descending", lambda: sorted_by(
        columns(s, left, ["Name", "Ext", "Size"])[1:], lambda r: (group(r[2]), [-x for x in name_key(r[0])] + [1])))

    # The function-key bar follows the cursor and the marks: Edit wants files only.
    edit = fhui.wait_for("the Edit button", lambda: next(
        (b for b in s.buttons(frame) if (b.name or "").replace("&", "").startswith("Edit [")), None))
    enabled = lambda: edit.getState().contains(__import__("pyatspi").STATE_ENABLED)
    s.click_row(left, 0)
    fhui.wait_for("Edit off on ..", lambda: not enabled())
    s.key("End")
    fhui.wait_for("Edit on a file", enabled)
    s.key("Home", "Down")
    fhui.wait_for("Edit off on a folder", lambda: not enabled())
    s.key("shift+Down")   # the folder marked, the cursor on the next
    s.key("End")
    fhui.wait_for("Edit off with a folder marked", lambda: not enabled())
    s.key("Escape")       # every mark cleared
    fhui.wait_for("Edit on again", enabled)


fhui.run_case(body, prepare=prepare)
