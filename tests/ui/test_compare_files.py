"""Compare the cursor file of the left pane with the one of the right pane from the Tools menu:
the job ends with "Same" for equal contents and "Different" otherwise."""
import os
import fhui


def prepare(home):
    for folder, name, text in (("left", "a.txt", "same text"), ("right", "b.txt", "same text"),
                               ("right", "c.txt", "other text")):
        os.makedirs(home + "/" + folder, exist_ok=True)
        with open(home + "/" + folder + "/" + name, "w") as f:
            f.write(text)
    os.makedirs(home + "/.config/Fernhollow", exist_ok=True)
    fhui.archive(fhui.settings_paths(home)["settings"], "_Settings",
                 fhui.settings(home + "/left", home + "/right"))


def alert(s):
    return next((f for f in s.frames(timeout=2)
                 if f.getRoleName() in ("alert", "dialog") and f.name in ("Same", "Different", "ERROR")), None)


def texts(s, node):
    return [n.name for n in s.walk(node, lambda n: n.getRoleName() == "label") if n.name]


def compare_and_read(s, frame):
    fhui.choose_menu_item(s, frame, "Tools", "Compare with")
    box = fhui.wait_for("the result", lambda: alert(s), timeout=20)
    title = box.name
    shown = texts(s, box)
    fhui.screenshot(s, os.path.join(os.environ.get("FH_UI_ARTIFACTS", s.tmp), "compare-result.png"))
    s.key("Return")
    fhui.wait_for("the box to close", lambda: alert(s) is None)
    return title, shown


def body(s):
    frame = fhui.main_frame(s)
    left, right = fhui.pane_tables(s, frame)
    fhui.wait_for("the left folder", lambda: fhui.names(s, left) == ["..", "a"])
    fhui.wait_for("the right folder", lambda: fhui.names(s, right) == ["..", "b", "c"])
    # Cursor on b in the right pane, then on a in the left one.
    s.key("Tab", "Down", "Tab", "Down")
    title, shown = compare_and_read(s, frame)
    assert title == "Same", (title, shown)
    assert any("These 2 files are identical." in t and s.home + "/left/a.txt" in t for t in shown), shown

    s.key("Tab", "Down", "Tab")
    title, shown = compare_and_read(s, frame)
    assert title == "Different", (title, shown)
    assert any(s.home + "/right/c.txt" in t for t in shown), shown


fhui.run_case(body, prepare=prepare)
