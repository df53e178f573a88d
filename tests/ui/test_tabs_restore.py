"""Tabs by the mouse: the bar's add button, a tab clicked, a tab closed with its close button;
quitting saves the tabs and the selected one, and the next start brings them back."""
import os
import fhui


def prepare(home):
    for name in ("A/a-only", "B/b-only", "C/c-only"):
        os.makedirs(home + "/" + name)
    fhui.archive(fhui.settings_paths(home)["settings"], "_Settings",
                 fhui.tabs_settings([home + "/A"], [home + "/B"]))


def in_pane(s, frame, side, role, name):
    span = fhui.pane_of(s, frame, side)
    return next(n for n in s.walk(frame, lambda n: n.getRoleName() == role and n.name == name)
                if fhui._in_pane(s, n, span))


def body(s):
    frame = fhui.main_frame(s)
    left, _ = fhui.pane_tables(s, frame)
    fhui.wait_for("A on the left", lambda: fhui.names(s, left) == ["..", "a-only"])

    s.click(in_pane(s, frame, "left", "push button", "New Tab"))
    fhui.wait_for("a second tab on A", lambda: fhui.tab_names(s, frame, "left") == ["A", "A"])
    left = fhui.pane_tables(s, frame)[0]
    fhui.type_path(s, fhui.path_field(s, frame, left), s.home + "/C")
    fhui.wait_for("the new tab on C", lambda: fhui.tab_names(s, frame, "left") == ["A", "C"])

    s.click(in_pane(s, frame, "left", "push button", "New Tab"))
    fhui.wait_for("a third tab", lambda: len(fhui.tab_names(s, frame, "left")) == 3)
    # The third tab's close button, at its right end (the bar's buttons are
    # drawn on the tabs, not listed apart over accessibility).
    tabs = sorted([t for t in s.walk(frame, lambda n: n.getRoleName() == "page tab")
                   if fhui._in_pane(s, t, fhui.pane_of(s, frame, "left"))], key=lambda t: s.extents(t)[0])
    x, y, w, h = s.extents(tabs[-1])
    s.click(tabs[-1], offset=(w - 14, h // 2))
    fhui.wait_for("two tabs again", lambda: fhui.tab_names(s, frame, "left") == ["A", "C"])

    s.click(in_pane(s, frame, "left", "page tab", "A"))
    left = fhui.pane_tables(s, frame)[0]
    fhui.wait_for("A shown", lambda: fhui.names(s, left) == ["..", "a-only"])
    s.click_row(left, 0)
    s.key("ctrl+q")
    assert s.wait_exit(20) == 0
    _, top = fhui.unarchive(fhui.settings_paths(s.home)["settings"])
    st = top["_Settings"]
    assert [v["path"] for v in st["leftPaneViews"]] == [s.home + "/A", s.home + "/C"], st["leftPaneViews"]
    assert st["leftSelTab"] == 0, st["leftSelTab"]

    s.start_app()
    frame = fhui.main_frame(s)
    left, _ = fhui.pane_tables(s, frame)
    fhui.wait_for("the tabs back", lambda: fhui.tab_names(s, frame, "left") == ["A", "C"])
    fhui.wait_for("A selected", lambda: fhui.names(s, left) == ["..", "a-only"])
    s.click(in_pane(s, frame, "left", "page tab", "C"))
    fhui.wait_for("C shown", lambda: fhui.names(s, fhui.pane_tables(s, frame)[0]) == ["..", "c-only"])


fhui.run_case(body, prepare=prepare)
