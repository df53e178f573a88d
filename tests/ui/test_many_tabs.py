"""A settings file with thousands of tabs per pane: the window opens at once with at most 100
tabs in each pane, and quitting saves those."""
import os
import time
import fhui

COUNT = 4000


def prepare(home):
    for i in range(3):
        os.makedirs("%s/t%d" % (home, i))
    left = ["%s/t%d" % (home, i % 3) for i in range(COUNT)]
    right = [home] * COUNT
    fhui.archive(fhui.settings_paths(home)["settings"], "_Settings", fhui.tabs_settings(left, right))


def body(s):
    start = time.time()
    frame = fhui.main_frame(s, timeout=90)
    left, right = fhui.pane_tables(s, frame)
    fhui.wait_for("the first tab's folder on the left", lambda: fhui.names(s, left) == [".."], timeout=60)
    print("window and lists after %.1f s" % (time.time() - start))
    assert fhui.tab_count(s, frame, left) == 100, fhui.tab_count(s, frame, left)
    assert fhui.tab_count(s, frame, right) == 100, fhui.tab_count(s, frame, right)
    s.click_row(left, 0)
    s.key("ctrl+q")
    assert s.wait_exit(60) == 0
    _, top = fhui.unarchive(fhui.settings_paths(s.home)["settings"])
    st = top["_Settings"]
    assert len(st["leftPaneViews"]) == 100 and len(st["rightPaneViews"]) == 100, (
        len(st["leftPaneViews"]), len(st["rightPaneViews"]))
    assert [v["path"] for v in st["leftPaneViews"][:4]] == [s.home + "/t0", s.home + "/t1", s.home + "/t2",
                                                            s.home + "/t0"]


fhui.run_case(body, prepare=prepare)
