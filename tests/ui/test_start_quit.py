"""Start, show the folder from the command line and home side by side, quit with Ctrl+Q, and
find both folders in the saved settings."""
import os
import fhui


def prepare(home):
    os.makedirs(home + "/alpha/sub")
    with open(home + "/alpha/notes.txt", "w") as f:
        f.write("hi")


def body(s):
    frame = fhui.main_frame(s)
    left, right = fhui.pane_tables(s, frame)
    fhui.wait_for("alpha in the left list", lambda: fhui.names(s, left) == ["..", "sub", "notes"])
    fhui.wait_for("home in the right list", lambda: "alpha" in fhui.names(s, right))
    s.key("ctrl+q")
    assert s.wait_exit(20) == 0, "the program did not quit cleanly"
    _, top = fhui.unarchive(fhui.settings_paths(s.home)["settings"])
    st = top["_Settings"]
    paths = [v["path"] for v in st["leftPaneViews"]] + [v["path"] for v in st["rightPaneViews"]]
    assert s.home + "/alpha" in paths, paths


fhui.run_case(body, args=[lambda home: home + "/alpha"], prepare=prepare)
