"""A folder whose file is being written without pause still shows a new file soon: the reload
comes at most a second after the first change of a burst, however long the burst lasts."""
import os
import subprocess
import time
import fhui

WRITER = r'''
import sys, time
end = time.time() + float(sys.argv[2])
with open(sys.argv[1], "ab", buffering=0) as f:
    while time.time() < end:
        f.write(b"x")
        time.sleep(0.05)
'''


def prepare(home):
    os.makedirs(home + "/w")
    open(home + "/w/log.txt", "w").close()


def body(s):
    frame = fhui.main_frame(s)
    left, _ = fhui.pane_tables(s, frame)
    fhui.wait_for("w on the left", lambda: fhui.names(s, left) == ["..", "log"])
    writer = subprocess.Popen(["/usr/bin/python3", "-c", WRITER, s.home + "/w/log.txt", "20"])
    try:
        time.sleep(0.5)
        open(s.home + "/w/new.txt", "w").close()
        # Written without pause for 20 s: a debounce that restarts on every
        # write would keep the new file out for all of that.
        fhui.wait_for("new.txt listed while the writing goes on",
                      lambda: "new" in fhui.names(s, left), timeout=6)
        assert writer.poll() is None, "the writer ended early"
    finally:
        writer.kill()
        writer.wait()


fhui.run_case(body, args=[lambda home: home + "/w"], prepare=prepare)
