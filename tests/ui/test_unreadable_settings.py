"""Settings, theme and key/value files that cannot be read are renamed aside before anything is
written in their place, and the user is told once, in one box over the window; the quit then
writes fresh files and leaves the renamed ones as they were."""
import glob
import os
import time
import fhui

GARBAGE = {"settings": b"not an archive at all\n", "theme": b"bplist00 but broken",
           "store": b"\x00\x01\x02 damaged"}


def files(home):
    p = fhui.settings_paths(home)
    return {"settings": p["settings"], "theme": p["theme"],
            "store": p["statedir"] + "/fernhollow.settings"}


def prepare(home):
    for key, path in files(home).items():
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as f:
            f.write(GARBAGE[key])


def body(s):
    frame = fhui.main_frame(s)
    box = s.alert(containing="could not be read")
    text = " ".join(s.labels(box))
    for key, path in files(s.home).items():
        aside = glob.glob(path + ".unreadable-*")
        assert len(aside) == 1, (key, aside)
        assert os.path.basename(aside[0]) in text, (aside[0], text)
        with open(aside[0], "rb") as f:
            assert f.read() == GARBAGE[key], key
    s.click(fhui.button(s, box, "OK"))
    fhui.wait_for("the box gone", lambda: not [w for w in s.top_windows() if w.getRoleName() == "alert"])
    time.sleep(0.5)
    assert not [w for w in s.top_windows() if w.getRoleName() == "alert"], "a second box"
    # The key/value store started empty, so the daily recommendation panel
    # is due; it goes with its Close button.
    import pyatspi
    showing = lambda w: w.getState().contains(pyatspi.STATE_SHOWING)
    panel = next((w for w in s.top_windows() if w.name != frame.name and showing(w) and fhui.button(s, w, "Close")),
                 None)
    if panel is not None:
        s.click(fhui.button(s, panel, "Close"))
        fhui.wait_for("the panel gone", lambda: not showing(panel))

    s.click_row(fhui.pane_tables(s, frame)[0], 0)
    s.key("ctrl+q")
    assert s.wait_exit(20) == 0
    _, top = fhui.unarchive(files(s.home)["settings"])
    assert "_Settings" in top
    for key, path in files(s.home).items():
        with open(glob.glob(path + ".unreadable-*")[0], "rb") as f:
            assert f.read() == GARBAGE[key], key


fhui.run_case(body, prepare=prepare)
