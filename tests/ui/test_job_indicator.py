"""A copy that waits on its conflict question stays open; minimised, its panel leaves the main
window and the toolbar shows the job indicator; a click on the indicator brings the panel back,
and the job's end takes the indicator away."""
import os, subprocess
import fhui


def prepare(home):
    for folder in ("src", "dst"):
        os.makedirs(os.path.join(home, folder))
        with open(os.path.join(home, folder, "a.txt"), "w") as f:
            f.write(folder)
    paths = fhui.settings_paths(home)
    os.makedirs(os.path.dirname(paths["settings"]), exist_ok=True)
    fhui.archive(paths["settings"], "_Settings", fhui.settings(home + "/src", home + "/dst"))


def toolbar(s, frame):
    return next(iter(s.walk(frame, lambda n: n.getRoleName() == "tool bar")), None)


def indicator(s, frame):
    bar = toolbar(s, frame)
    import pyatspi
    # The bar stays a hidden child of the toolbar while no job needs it.
    return next(iter(s.walk(bar, lambda n: n.name == "File Job Running"
                            and n.getState().contains(pyatspi.STATE_SHOWING))), None) if bar else None


def labels(s, frame):
    import pyatspi
    return [n.name for n in s.walk(toolbar(s, frame), lambda n: n.getRoleName() == "label"
                                   and n.getState().contains(pyatspi.STATE_SHOWING))]


def windows(s):
    app = s.app_node()
    return [app.getChildAtIndex(i) for i in range(app.childCount)] if app else []


def skip_button(s):
    """The conflict question's Skip button, while it is on screen."""
    import pyatspi
    return next(iter([b for win in windows(s) for b in s.walk(
        win, lambda n: n.getRoleName() == "push button" and n.name == "Skip")
        if b.getState().contains(pyatspi.STATE_SHOWING)]), None)


def body(s):
    frame = fhui.main_frame(s)
    left, _ = fhui.pane_tables(s, frame)
    fhui.wait_for("the source folder", lambda: fhui.names(s, left) == ["..", "a"])
    s.key("Down", "F5")
    fhui.wait_for("the Copy dialog", lambda: any(w.name == "Copy" for w in windows(s)))
    s.key("Return")
    fhui.wait_for("the conflict question", lambda: skip_button(s), timeout=15)
    # On the main window the job needs no indicator.
    assert indicator(s, frame) is None

    panel = subprocess.run(["xdotool", "search", "--name", "^Copying"], env=s.env,
                           capture_output=True, text=True).stdout.split()
    assert panel, "no job panel window"
    subprocess.run(["xdotool", "windowminimize", panel[0]], env=s.env)
    bar = fhui.wait_for("the job indicator", lambda: indicator(s, frame))
    fhui.wait_for("the job count", lambda: "1 File Job Running..." in labels(s, frame))

    # A click on the bar brings the job back; answering its question ends it.
    x, y, w, h = s.extents(bar)
    subprocess.run(["xdotool", "mousemove", str(x + w // 2), str(y + h // 2), "click", "1"], env=s.env)
    skip = fhui.wait_for("the question back in view", lambda: skip_button(s))
    skip.queryAction().doAction(0)
    fhui.wait_for("the indicator gone", lambda: indicator(s, frame) is None, timeout=15)
    with open(os.path.join(s.home, "dst", "a.txt")) as f:
        assert f.read() == "dst"
    s.key("ctrl+q")
    assert s.wait_exit(20) == 0


fhui.run_case(body, prepare=prepare)
