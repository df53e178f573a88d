"""A disk mounted while the program runs appears in both panes' volume pop-ups without any key
or click, and goes again when it is unmounted. The program runs in a private user and mount
namespace of its own, where a helper beside it mounts tmpfs; where the system refuses such
namespaces the case is skipped."""
import os
import subprocess
import sys
import fhui

HERE = os.path.dirname(os.path.abspath(__file__))
UNSHARE = ["unshare", "--map-current-user", "--mount", "--keep-caps", "--propagation", "private"]


def fifo(session):
    return session.tmp + "/mounts.fifo"


def prepare(home):
    pass


def wrapper(session):
    """The namespace, then the mount helper in the background, then the program itself."""
    os.mkfifo(fifo(session))
    return [*UNSHARE, "sh", "-c", 'python3 "$0" "$1" & shift; exec "$@"',
            HERE + "/mount_server.py", fifo(session)]


def request(session, line):
    with open(fifo(session), "w") as f:
        f.write(line + "\n")


def body(s):
    frame = fhui.main_frame(s)
    fhui.pane_tables(s, frame)
    fhui.wait_for("both volume pop-ups", lambda: len(fhui.volume_popups(s, frame)) == 2)
    # The volumes folder becomes a tmpfs of the namespace's own, then a disk appears in it.
    request(s, "mount /media")
    request(s, "mount /media/USBSTICK")
    fhui.wait_for("the new disk in both pop-ups",
                  lambda: all("USBSTICK" in items for items in fhui.volume_popups(s, frame)))
    fhui.screenshot(s, os.environ.get("FH_UI_ARTIFACTS", s.tmp) + "/disk_monitor.png")
    request(s, "umount /media/USBSTICK")
    fhui.wait_for("the disk gone from both pop-ups",
                  lambda: not any("USBSTICK" in items for items in fhui.volume_popups(s, frame)))


if subprocess.run([*UNSHARE, "true"], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL).returncode != 0:
    print("skipped: this system refuses user and mount namespaces")
    sys.exit(0)
fhui.run_case(body, args=[lambda home: home], prepare=prepare, wrapper=wrapper)
