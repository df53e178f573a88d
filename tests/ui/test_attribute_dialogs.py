"""The Tools menu's date, permission and owner dialogs on real files: permissions show the item's
mode and keep its setgid bit (2775 stays 2775), a ticked box changes the mode, Touch gives the item
the present time, and the owner dialog preselects the item's owner."""
import os, pwd, grp, subprocess, time
import fhui
import pyatspi


def prepare(home):
    os.makedirs(home + "/project/shared")
    os.chmod(home + "/project/shared", 0o2775)
    with open(home + "/project/f.txt", "w") as f:
        f.write("f")
    os.chmod(home + "/project/f.txt", 0o644)
    old = time.mktime((2001, 2, 3, 4, 5, 6, 0, 0, -1))
    os.utime(home + "/project/f.txt", (old, old))
    os.makedirs(home + "/.config/Fernhollow", exist_ok=True)
    fhui.archive(fhui.settings_paths(home)["settings"], "_Settings", fhui.settings(home + "/project", home))


def dialog(s, title):
    return next((f for f in s.frames(timeout=2) if f.name == title and f.getRoleName() == "dialog"), None)


def node(s, frame, role, name=None):
    found = s.walk(frame, lambda n: n.getRoleName() == role and (name is None or n.name == name))
    return found[0] if found else None


def open_tool(s, frame, title):
    fhui.choose_menu_item(s, frame, "Tools", title)
    return fhui.wait_for(title, lambda: dialog(s, title))


def shot(s, name):
    fhui.screenshot(s, os.path.join(os.environ.get("FH_UI_ARTIFACTS", s.tmp), name))


def body(s):
    work = s.home + "/project"
    frame = fhui.main_frame(s)
    left, right = fhui.pane_tables(s, frame)
    fhui.wait_for("the work folder", lambda: fhui.names(s, left) == ["..", "shared", "f"])
    fhui.wait_for("the home folder", lambda: "project" in fhui.names(s, right))
    # A click in the empty part of the list gives it the keys.
    x, y, w, h = s.extents(left)
    subprocess.run(["xdotool", "mousemove", str(x + w // 2), str(y + h - 20), "click", "1"], env=s.env)
    s.key("Home", "Down")
    fhui.wait_for("the cursor on shared", lambda: list(left.queryTable().getSelectedRows()) == [1])
    panel = open_tool(s, frame, "Change Permissions")
    octal = fhui.wait_for("the octal text", lambda: node(s, panel, "text"))
    fhui.wait_for("775 shown", lambda: octal.queryText().getText(0, -1) == "775")
    shot(s, "permissions-dialog.png")
    s.key("Return")
    fhui.wait_for("the dialog to close", lambda: dialog(s, "Change Permissions") is None)
    assert os.stat(work + "/shared").st_mode & 0o7777 == 0o2775, oct(os.stat(work + "/shared").st_mode)

    s.key("Down")
    fhui.wait_for("the cursor on f", lambda: list(left.queryTable().getSelectedRows()) == [2])
    panel = open_tool(s, frame, "Change Permissions")
    box = fhui.wait_for("the Owner Execute box", lambda: node(s, panel, "check box", "Owner Execute"))
    box.queryAction().doAction(0)
    octal = node(s, panel, "text")
    fhui.wait_for("744 shown", lambda: octal.queryText().getText(0, -1) == "744")
    s.key("Return")
    fhui.wait_for("the new mode", lambda: os.stat(work + "/f.txt").st_mode & 0o7777 == 0o744)

    panel = open_tool(s, frame, "Change Date")
    shot(s, "date-dialog.png")
    touch = fhui.wait_for("the Touch button", lambda: node(s, panel, "push button", "Touch"))
    touch.queryAction().doAction(0)
    fhui.wait_for("the present time", lambda: abs(os.stat(work + "/f.txt").st_mtime - time.time()) < 120)

    panel = open_tool(s, frame, "Change Owner and Group")
    me = pwd.getpwuid(os.getuid()).pw_name
    group = grp.getgrgid(os.getgid()).gr_name
    # A list that takes no typed names reads as its chosen entry: owner first, then group.
    combos = fhui.wait_for("the two lists", lambda: (lambda c: c if len(c) == 2 else None)(
        s.walk(panel, lambda n: n.getRoleName() == "combo box")))
    assert [c.name for c in combos] == [me, group], [c.name for c in combos]
    shot(s, "owner-dialog.png")
    s.key("Escape")
    fhui.wait_for("the owner dialog to close", lambda: dialog(s, "Change Owner and Group") is None)
    assert os.stat(work + "/f.txt").st_uid == os.getuid()


fhui.run_case(body, prepare=prepare)
