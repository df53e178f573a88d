"""SIGHUP (the terminal or the session going away) quits through the normal path: refused with
the warning while a file job runs, and otherwise quitting and saving the settings."""
import os
import signal
import fhui


def prepare(home):
    os.makedirs(home + "/src")
    os.makedirs(home + "/dst")
    for folder in ("src", "dst"):
        with open("%s/%s/same.txt" % (home, folder), "w") as f:
            f.write(folder)
    fhui.archive(fhui.settings_paths(home)["settings"], "_Settings",
                 fhui.tabs_settings([home + "/src"], [home + "/dst"]))


def body(s):
    frame = fhui.main_frame(s)
    left, right = fhui.pane_tables(s, frame)
    fhui.wait_for("src on the left", lambda: fhui.names(s, left) == ["..", "same"])

    # A job waiting on its conflict question is running: the hang-up is refused.
    s.click_row(left, 1)
    s.key("F5")
    s.window("Copy")
    s.key("Return")
    sheet = s.window("Conflict")
    s.signal(signal.SIGHUP)
    box = s.alert(containing="File job is working now")
    assert s.app.poll() is None, "quit while a job ran"
    s.click(fhui.button(s, box, "OK"))
    s.click(fhui.button(s, sheet, "Cancel"))
    fhui.wait_for("the job panel gone", lambda: not [w for w in s.top_windows() if (w.name or "").startswith("Copying")])

    settings = fhui.settings_paths(s.home)["settings"]
    os.remove(settings)
    s.signal(signal.SIGHUP)
    assert s.wait_exit(20) == 0, "SIGHUP did not quit"
    assert os.path.exists(settings), "quit without saving the settings"


fhui.run_case(body, prepare=prepare)
