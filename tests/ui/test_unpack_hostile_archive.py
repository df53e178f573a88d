"""F9 on an archive whose entries climb out of the target ("../x", an absolute path, a link and
then a path through it): unzip confines them, its warnings stay on screen in the console, which
does not close by itself after a non-zero status, and nothing outside the target is written."""
import os, zipfile
import fhui


def prepare(home):
    os.makedirs(home + "/box/src")
    os.makedirs(home + "/outside")
    with zipfile.ZipFile(home + "/box/src/evil.zip", "w") as z:
        for name, data, link in (("../x", "up", False), (home + "/outside/abs-y", "abs", False),
                                 ("l", "../../../outside", True), ("l/z", "through", False)):
            info = zipfile.ZipInfo(name)
            info.create_system = 3
            info.external_attr = (0o120777 if link else 0o100644) << 16
            z.writestr(info, data)


def console(s):
    # The window with the output, told from the question of the same title by its check box.
    return next((f for f in s.frames(timeout=2) if f.name == "Uncompress"
                 and s.walk(f, lambda n: n.getRoleName() == "check box")), None)


def body(s):
    frame = fhui.main_frame(s)
    left, _ = fhui.pane_tables(s, frame)
    fhui.wait_for("the archive", lambda: fhui.names(s, left) == ["..", "evil"])
    s.key("Down", "F9")
    fhui.wait_for("the target question", lambda: next(
        (f for f in s.frames(timeout=2) if f.name == "Uncompress" and f.getRoleName() == "dialog"), None))
    s.key("ctrl+a")
    s.type(s.home + "/box/target")
    s.key("Return")
    window = fhui.wait_for("the console", lambda: console(s), timeout=20)
    close = fhui.wait_for("the Close button", lambda: next(
        (b for b in s.buttons(window) if b.name == "Close"), None), timeout=30)
    output = "\n".join(t.queryText().getText(0, -1) for t in s.walk(window, lambda n: n.getRoleName() == "text"))
    assert "warning" in output, output
    fhui.screenshot(s, os.path.join(os.environ.get("FH_UI_ARTIFACTS", s.tmp), "hostile-archive.png"))
    assert os.listdir(s.home + "/outside") == [], os.listdir(s.home + "/outside")
    assert not os.path.exists(s.home + "/box/x")
    assert open(s.home + "/box/target/x").read() == "up"
    s.key("Return")
    fhui.wait_for("the console to close", lambda: console(s) is None)


fhui.run_case(body, args=[lambda home: home + "/box/src"], prepare=prepare)
