"""The View menu's switches, Select All and Copy Full Path from the keyboard: Show Hidden Items
lists the hidden file and checks its item, and takes both back; Select All marks every item but
".."; Copy Full Path puts the cursor item's path on the clipboard as plain text, read back with
xclip byte for byte, without a line end."""
import os, subprocess
import fhui


def prepare(home):
    os.makedirs(home + "/project/folder")
    for name in ("plain.txt", "two words.md", ".hidden"):
        with open(home + "/project/" + name, "w") as f:
            f.write("abc")


def view_item(s, frame, title):
    import pyatspi
    bar = next(iter(s.walk(frame, lambda n: n.getRoleName() == "menu bar")))
    view = next(bar.getChildAtIndex(i) for i in range(bar.childCount)
                if bar.getChildAtIndex(i).name.replace("&", "") == "View").getChildAtIndex(0)
    return next(view.getChildAtIndex(i) for i in range(view.childCount) if view.getChildAtIndex(i).name == title)


def checked(node):
    import pyatspi
    return node.getState().contains(pyatspi.STATE_CHECKED)


def status(s, frame):
    return [n for _, n in s.texts(frame) if n and " marked, File: " in n]


def body(s):
    frame = fhui.main_frame(s)
    left, _ = fhui.pane_tables(s, frame)
    shown = ["..", "folder", "plain", "two words"]
    fhui.wait_for("the work folder", lambda: fhui.names(s, left) == shown)
    hidden_item = view_item(s, frame, "Show Hidden Items")
    assert not checked(hidden_item)

    fhui.choose_menu_item(s, frame, "View", "Show Hidden Items")
    fhui.wait_for("the hidden file listed", lambda: fhui.names(s, left) == ["..", "folder", ".hidden", "plain",
                                                                         "two words"])
    fhui.wait_for("the item checked", lambda: checked(hidden_item))
    fhui.choose_menu_item(s, frame, "View", "Show Hidden Items")
    fhui.wait_for("the hidden file gone", lambda: fhui.names(s, left) == shown)
    fhui.wait_for("the item unchecked", lambda: not checked(hidden_item))

    # Select All: both files and the folder, never "..".
    s.key("ctrl+a")
    fhui.wait_for("every item marked", lambda: any("File: 2/2, DIRs: 1/1" in n for n in status(s, frame)))
    fhui.choose_menu_item(s, frame, "Edit", "Invert Selection")
    fhui.wait_for("no item marked", lambda: any("File: 0/2, DIRs: 0/1" in n for n in status(s, frame)))

    s.key("End")
    fhui.choose_menu_item(s, frame, "Edit", "Copy Full Path")
    want = (s.home + "/project/two words.md").encode()

    def clipboard():
        out = subprocess.run(["xclip", "-selection", "clipboard", "-o", "-t", "text/plain"], env=s.env,
                             capture_output=True, timeout=5)
        return out.stdout if out.returncode == 0 and out.stdout == want else None
    fhui.wait_for("the path on the clipboard", clipboard)
    targets = subprocess.run(["xclip", "-selection", "clipboard", "-o", "-t", "TARGETS"], env=s.env,
                             capture_output=True, timeout=5, text=True).stdout.split()
    assert "text/uri-list" not in targets, targets


fhui.run_case(body, args=[lambda home: home + "/project"], prepare=prepare)
