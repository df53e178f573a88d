"""Copy a folder holding a pipe whose name has a line break in it: the pipe cannot be copied,
the job offers its failure log, and Yes writes the log to the Desktop with that name quoted on
a line of its own."""
import glob
import os
import fhui


def prepare(home):
    os.makedirs(home + "/src/dir")
    with open(home + "/src/dir/ok.txt", "w") as f:
        f.write("fine")
    os.mkfifo(home + "/src/dir/bad\nname")
    os.makedirs(home + "/dst")
    os.makedirs(os.path.dirname(fhui.settings_paths(home)["settings"]), exist_ok=True)
    fhui.archive(fhui.settings_paths(home)["settings"], "_Settings",
                 fhui.settings(home + "/src", home + "/dst"))


def failure_question(s):
    app = s.app_node()
    windows = [app.getChildAtIndex(i) for i in range(app.childCount)] if app else []
    return next((w for w in windows if w is not None and "item(s) have Failed." in (w.name or "")), None)


def body(s):
    frame = fhui.main_frame(s)
    left, right = fhui.pane_tables(s, frame)
    fhui.wait_for("the folder in the left list", lambda: fhui.names(s, left) == ["..", "dir"])
    s.key("Down", "F5")
    fhui.wait_for("the Copy dialog", lambda: next((f for f in s.frames(timeout=2) if f.name == "Copy"), None))
    s.key("Return")

    box = fhui.wait_for("the failure question", lambda: failure_question(s), timeout=20)
    # The name is quoted there too: its line break would split the title.
    assert box.name == "'\"bad\\nname\"' with 2 item(s) have Failed.", box.name
    s.key("Return")  # Yes

    logs = fhui.wait_for("the log on the Desktop", lambda: glob.glob(s.home + "/Desktop/Fernhollow_Log_*.txt"))
    lines = open(logs[0], "rb").read().decode("utf-8").split("\n")
    assert lines[0] == "*** These items are Failed to Copy/Move ***", lines
    assert '"%s/src/dir/bad\\nname"' % s.home in lines, lines
    assert s.home + "/src/dir" in lines, lines
    assert lines[-1] == "" and len(lines) == 5, lines
    assert open(s.home + "/dst/dir/ok.txt").read() == "fine"


fhui.run_case(body, prepare=prepare)
