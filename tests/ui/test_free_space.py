"""The status line's free and total space, and the "HDD " gauge beside it, are those of the file
system that holds the folder shown: a folder on /dev/shm (a mount outside the volumes folder)
shows the tmpfs figures, not the root file system's."""
import os
import shutil
import sys
import tempfile
import fhui


def size_text(x):
    for unit, power in (("TB", 40), ("GB", 30)):
        if x >= 2 ** power:
            v = ("%.2f" % (x / 2 ** power)).rstrip("0").rstrip(".")
            return v + unit
    raise ValueError("small file systems are not compared here")


def figures(path):
    v = os.statvfs(path)
    return v.f_bavail * v.f_frsize, v.f_blocks * v.f_frsize


SHM = tempfile.mkdtemp(prefix="fhui-space-", dir="/dev/shm") if os.path.isdir("/dev/shm") else None


def body(s):
    frame = fhui.main_frame(s)
    left, _ = fhui.pane_tables(s, frame)
    fhui.wait_for("the shm folder on the left", lambda: fhui.names(s, left) == ["..", "held"])
    free, total = figures(SHM)
    line = fhui.wait_for("the status line", lambda: fhui.status_line(s, frame, left))
    assert line.endswith("Free/%s)" % size_text(total)), (line, size_text(total))
    used = (total - free) * 100 // total
    gauge = fhui.wait_for("the HDD gauge", lambda: next(
        (g for g in s.walk(frame, lambda n: n.getRoleName() == "progress bar")
         if fhui._in_pane(s, g, fhui.pane_of(s, frame, left)) and g.description.startswith("HDD ")), None))
    assert gauge.description == "HDD %d%%" % used, (gauge.description, used)


if SHM is None or figures(SHM)[1] == figures("/")[1] or figures(SHM)[1] < 2 ** 30:
    print("no separate file system of 1 GB or more on /dev/shm here; nothing to compare")
    sys.exit(0)
os.makedirs(SHM + "/held")
try:
    fhui.run_case(body, args=[SHM])
finally:
    shutil.rmtree(SHM, ignore_errors=True)
