"""Go > Eject lists the volumes that can be ejected, enabled, and choosing one ejects it: the
tab leaves for the volumes folder and the desktop is asked to unmount the stick. The program
runs in a private user and mount namespace where a USB stick is faked (a tmpfs whose device
sysfs places on a USB bus) in the volumes folder. Where the system refuses such namespaces the
case is skipped."""
import os
import subprocess
import sys
import fhui

UNSHARE = ["unshare", "--map-current-user", "--mount", "--keep-caps", "--propagation", "private"]
SETUP = r'''
set -e
mount -t tmpfs fhblock /sys/class/block
mkdir -p "$FAKE/usb1/fhstick"
ln -s "$FAKE/usb1/fhstick" /sys/class/block/fhstick
mount -t tmpfs fhmedia /media
mkdir /media/USBSTICK
mount -t tmpfs /dev/fhstick /media/USBSTICK
exec "$@"
'''


def wrapper(session):
    session.env["FAKE"] = session.tmp + "/sys"
    return [*UNSHARE, "sh", "-c", SETUP, "setup"]


def menu_child(node, name):
    """The item of an open menu by its name, once it is on screen."""
    def find():
        popup = node if node.getRoleName() == "popup menu" else node.getChildAtIndex(0)
        if popup is None:
            return None
        for i in range(popup.childCount):
            child = popup.getChildAtIndex(i)
            if child is not None and child.name.replace("&", "") == name and fhui.showing(child):
                return child
        return None
    return fhui.wait_for("the menu item %r" % name, find)


def body(s):
    frame = fhui.main_frame(s)
    left, _ = fhui.pane_tables(s, frame)
    fhui.wait_for("the stick in both pop-ups", lambda: len(fhui.volume_popups(s, frame)) == 2 and all(
        "USBSTICK" in items for items in fhui.volume_popups(s, frame)))

    bar = fhui.wait_for("the menu bar", lambda: next(iter(s.walk(frame, lambda n: n.getRoleName() == "menu bar")),
                                                     None))
    go = next(bar.getChildAtIndex(i) for i in range(bar.childCount) if bar.getChildAtIndex(i).name.replace("&", "") == "Go")
    s.key("alt+g")
    eject = menu_child(go, "Eject")
    s.click(eject)
    stick = menu_child(eject, "USBSTICK")
    import pyatspi
    assert stick.getState().contains(pyatspi.STATE_ENABLED), "the Eject item of the stick is disabled"
    fhui.screenshot(s, os.environ.get("FH_UI_ARTIFACTS", s.tmp) + "/eject-menu.png")
    s.click(stick)
    # The tab leaves for the volumes folder at once; the desktop then unmounts the stick, or,
    # where it does not know such a mount, the program says that it could not.
    left = fhui.wait_for("the volumes folder on the left", lambda: (lambda t: t if fhui.names(s, t) in (
        ["..", "USBSTICK"], [".."]) else None)(fhui.pane_tables(s, frame)[0]))

    def outcome():
        if not any("USBSTICK" in items for items in fhui.volume_popups(s, frame)):
            return "unmounted"
        if any(any("Failed to unmount drive." in t for t in s.labels(w)) for w in s.top_windows()):
            return "refused"
        return None
    if fhui.wait_for("the eject's outcome", outcome, timeout=20) == "refused":
        s.key("Return")


if subprocess.run([*UNSHARE, "true"], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL).returncode != 0:
    print("skipped: this system refuses user and mount namespaces")
    sys.exit(0)
fhui.run_case(body, args=[lambda home: home], wrapper=wrapper)
