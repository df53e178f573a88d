"""A folder given on the command line stays shown, also when the pane had no saved tab to
restore and opens home for its new tab a moment after the start; a second start hands its
folder to the running program over the bus, a name that is not UTF-8 included."""
import os
import subprocess
import time
import fhui

ODD = b"caf\xe9"


def prepare(home):
    os.makedirs(home + "/alpha/sub")
    os.makedirs(os.fsencode(home) + b"/" + ODD + b"/inner")
    # The left pane's only saved tab is gone: it starts with a new tab that
    # would open home 100 ms later.
    fhui.archive(fhui.settings_paths(home)["settings"], "_Settings",
                 fhui.tabs_settings([home + "/gone"], [home]))


def body(s):
    frame = fhui.main_frame(s)
    left, right = fhui.pane_tables(s, frame)
    fhui.wait_for("alpha on the left", lambda: fhui.names(s, left) == ["..", "sub"])
    time.sleep(1.0)  # well past the pane's own start; nothing may replace alpha
    assert fhui.names(s, left) == ["..", "sub"], fhui.names(s, left)
    assert fhui.tab_names(s, frame, left) == ["alpha"], fhui.tab_names(s, frame, left)

    # A second start gives its folder to this one and ends at once.
    second = subprocess.run([s.exe, os.fsencode(s.home) + b"/" + ODD], env=s.env, timeout=30)
    assert second.returncode == 0
    fhui.wait_for("the odd folder on the left", lambda: fhui.names(s, left) == ["..", "inner"])
    assert fhui.tab_names(s, frame, left) == ["caf\ufffd"], fhui.tab_names(s, frame, left)


fhui.run_case(body, args=[lambda home: home + "/alpha"], prepare=prepare)
