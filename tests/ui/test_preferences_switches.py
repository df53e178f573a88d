"""The preferences' view switches and the View menu agree both ways: the "Show hidden items" box
lists the hidden file and checks the menu's item, and the menu's item, chosen with the window
still open, clears the box again; the folder tree's box shows the tree and enables the width
fields, and the menu's Show Folder Tree hides it, clears the box and disables the fields."""
import os
import fhui


def prepare(home):
    os.makedirs(home + "/project/sub")
    for name in ("plain.txt", ".hidden"):
        with open(home + "/project/" + name, "w") as f:
            f.write("abc")
    os.makedirs(home + "/.config/Fernhollow", exist_ok=True)
    fhui.archive(fhui.settings_paths(home)["settings"], "_Settings", fhui.settings(home + "/project", home))


def state(node, name):
    import pyatspi
    return node.getState().contains(getattr(pyatspi, "STATE_" + name))


def preferences(s):
    return next((f for f in s.frames(timeout=2) if f.getRoleName() == "dialog" and f.name == "Preferences"
                 and state(f, "SHOWING")), None)


def node(s, root, role, name):
    return fhui.wait_for("the %s %r" % (role, name), lambda: next(iter(
        s.walk(root, lambda n: n.getRoleName() == role and n.name == name)), None))


def view_item(s, frame, title):
    bar = next(iter(s.walk(frame, lambda n: n.getRoleName() == "menu bar")))
    view = next(bar.getChildAtIndex(i) for i in range(bar.childCount)
                if bar.getChildAtIndex(i).name.replace("&", "") == "View").getChildAtIndex(0)
    return next(view.getChildAtIndex(i) for i in range(view.childCount) if view.getChildAtIndex(i).name == title)


def folder_trees(s, frame):
    return [n for n in s.walk(frame, lambda n: n.getRoleName() == "tree" and n.name == "Folder Tree")
            if state(n, "SHOWING") and s.extents(n)[2] > 0]


def body(s):
    frame = fhui.main_frame(s)
    left, _ = fhui.pane_tables(s, frame)
    listed = ["..", "sub", "plain"]
    fhui.wait_for("the work folder", lambda: fhui.names(s, left) == listed)
    x, y, w, h = s.extents(left)

    def back_to_list():
        # The corner of the list the preferences window leaves free.
        s.click(left, offset=(20, h - 20))

    back_to_list()
    s.key("ctrl+comma")
    prefs = fhui.wait_for("the Preferences window", lambda: preferences(s))
    s.click(node(s, prefs, "page tab", "View"))
    hidden_box = node(s, prefs, "check box", "Show hidden items")
    tree_box = node(s, prefs, "check box", "Show the folder tree")
    width = node(s, prefs, "text", "Left")
    hidden_item = view_item(s, frame, "Show Hidden Items")
    tree_item = view_item(s, frame, "Show Folder Tree")
    assert not state(hidden_box, "CHECKED") and not state(hidden_item, "CHECKED")
    assert not state(tree_box, "CHECKED") and not state(width, "ENABLED")

    # The box: the list and the menu follow.
    s.click(hidden_box)
    fhui.wait_for("the hidden file listed", lambda: fhui.names(s, left) == ["..", "sub", ".hidden", "plain"])
    fhui.wait_for("the box checked", lambda: state(hidden_box, "CHECKED"))
    fhui.wait_for("the menu's item checked", lambda: state(hidden_item, "CHECKED"))

    # The menu, with the window still open: the box follows.
    back_to_list()
    fhui.choose_menu_item(s, frame, "View", "Show Hidden Items")
    fhui.wait_for("the hidden file gone", lambda: fhui.names(s, left) == listed)
    fhui.wait_for("the box cleared", lambda: not state(hidden_box, "CHECKED"))
    fhui.wait_for("the menu's item cleared", lambda: not state(hidden_item, "CHECKED"))
    assert preferences(s), "the Preferences window went away"

    # The tree's box shows the tree and opens the width fields.
    s.click(tree_box)
    fhui.wait_for("the folder tree shown", lambda: folder_trees(s, frame))
    fhui.wait_for("the tree's box checked", lambda: state(tree_box, "CHECKED"))
    fhui.wait_for("the width fields enabled", lambda: state(width, "ENABLED"))
    fhui.wait_for("Show Folder Tree checked", lambda: state(tree_item, "CHECKED"))
    fhui.screenshot(s, os.path.join(os.environ.get("FH_UI_ARTIFACTS", s.tmp), "preferences-view-page.png"))

    # The menu hides it again: the box and the fields follow.
    back_to_list()
    fhui.choose_menu_item(s, frame, "View", "Show Folder Tree")
    fhui.wait_for("the folder tree hidden", lambda: not folder_trees(s, frame))
    fhui.wait_for("the tree's box cleared", lambda: not state(tree_box, "CHECKED"))
    fhui.wait_for("the width fields disabled", lambda: not state(width, "ENABLED"))

    s.key("ctrl+q")
    assert s.wait_exit(20) == 0, "the program did not quit cleanly"
    _, top = fhui.unarchive(fhui.settings_paths(s.home)["settings"])
    assert top["_Settings"]["isShowingHiddenItems"] is False, top["_Settings"]
    assert top["_Settings"]["isShowingTree"] is False, top["_Settings"]


fhui.run_case(body, args=[lambda home: home + "/project"], prepare=prepare)
