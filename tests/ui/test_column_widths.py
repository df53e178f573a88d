"""Column widths read from the stored layout and from a tab's settings are held to the screen:
a damaged file that asks for a Name column of tens of thousands of pixels leaves every column
on the screen."""
import os
import plistlib
import fhui

SCREEN = 1600  # the test display's width


def prepare(home):
    os.makedirs(home + "/wide")
    for name in ("one.txt", "two.txt"):
        open(home + "/wide/" + name, "w").close()
    layout = b"Icon 26\nName 90000\nExt 50\nSize 80\nDate 120\nKind 140\n"
    path = fhui.settings_paths(home)["defaults"]
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        plistlib.dump({"FileListViewSave": layout}, f, fmt=plistlib.FMT_BINARY)
    st = fhui.tabs_settings([home + "/wide"], [home + "/wide"])
    st.fields = [(k, [fhui.file_view_setting(home + "/wide", widths=(5000000, 0, 0, 0, 0))]
                  if k == "rightPaneViews" else v) for k, v in st.fields]
    fhui.archive(fhui.settings_paths(home)["settings"], "_Settings", st)


def header_widths(s, table):
    t = table.queryTable()
    return {t.getColumnHeader(c).name: s.extents(t.getColumnHeader(c))[2] for c in range(t.nColumns)}


def body(s):
    frame = fhui.main_frame(s)
    for table in fhui.pane_tables(s, frame):
        fhui.wait_for("the wide folder", lambda: fhui.names(s, table) == ["..", "one", "two"])
        widths = fhui.wait_for("the header's widths", lambda: header_widths(s, table))
        assert 0 < widths["Name"] <= SCREEN, widths
        # The list starts scrolled to its left edge, so the column's header begins on screen.
        assert s.extents(table.queryTable().getColumnHeader(1))[0] < SCREEN


fhui.run_case(body, prepare=prepare)
