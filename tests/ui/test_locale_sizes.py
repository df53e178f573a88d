"""Sizes under a German locale: the C library's number formatting follows LC_NUMERIC once the
program runs, and the size texts must still read "1.25GB", not "0GB"."""
import os
import subprocess
import sys
import fhui

GIB = 1024 ** 3


def locale_env():
    """A de_DE.UTF-8 locale compiled into a private folder (no system locale needed)."""
    import tempfile
    folder = tempfile.mkdtemp(prefix="fhui-locale-")
    made = subprocess.run(["localedef", "-i", "de_DE", "-f", "UTF-8", folder + "/de_DE.UTF-8"],
                          stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    if made.returncode not in (0, 1) or not os.path.isdir(folder + "/de_DE.UTF-8"):
        print("cannot compile the de_DE locale: localedef and the locales package are needed")
        sys.exit(1)
    return {"LOCPATH": folder, "LANG": "de_DE.UTF-8", "LC_ALL": "de_DE.UTF-8"}


def prepare(home):
    os.makedirs(home + "/big")
    for name, size in (("quarter.img", GIB + GIB // 4), ("three.img", 3 * GIB - GIB // 250)):
        with open(home + "/big/" + name, "wb") as f:
            f.truncate(size)  # sparse: no space taken


def body(s):
    frame = fhui.main_frame(s)
    left, _ = fhui.pane_tables(s, frame)
    fhui.wait_for("big on the left", lambda: fhui.names(s, left) == ["..", "quarter", "three"])
    col = s.headers(left).index("Size")
    sizes = [r[col] for r in s.rows(left)]
    assert sizes[1:] == ["1.25GB", "3GB"], sizes
    s.click_row(left, 1)
    s.key("space")
    fhui.wait_for("the marked size in the status line",
                  lambda: (fhui.status_line(s, frame, left) or "").startswith("1.25GB marked, File: 1/2"))


fhui.run_case(body, args=[lambda home: home + "/big"], prepare=prepare, extra_env=locale_env())
