"""What the menus leave disabled with a file under the cursor in each pane: only what the state
rules out (no folder selected, no history, no closed tab, no archive) and the few commands this
build does not carry out, the ones the README names: Unmount, Sync Bookmarks, and Help in a build
that names no help page."""
import os
import fhui

MENUS = ("File", "Edit", "View", "Go", "Tools", "Window", "Help")
# Ruled out by the state the case sets up.
BY_STATE = {"Open in New Tab", "Open in Other Pane", "Show Package Contents", "Reopen Closed Tab",
            "Uncompress...", "Back", "Forward"}
# Not carried out by this build (README, "What the Linux build does not do").
NOT_BUILT = {"Unmount...", "Sync Bookmarks", "Fernhollow Help"}


def prepare(home):
    os.makedirs(home + "/left")
    os.makedirs(home + "/right")
    for path in ("/left/a.txt", "/right/b.txt"):
        with open(home + path, "w") as f:
            f.write("words\n")
    fhui.archive(fhui.settings_paths(home)["settings"], "_Settings",
                 fhui.tabs_settings([home + "/left"], [home + "/right"]))


def menu_items(s, frame, menu):
    """(name, enabled) of each item of a main menu, read while it is open."""
    items = fhui.open_menu(s, frame, menu)
    s.key("Escape")
    fhui.wait_for("the %s menu closed" % menu, lambda: not [w for w in s.walk(
        frame, lambda n: n.getRoleName() == "menu item" and n.name == items[0][0] and fhui.showing(n))])
    return items


def body(s):
    frame = fhui.main_frame(s)
    left, right = fhui.pane_tables(s, frame)
    fhui.wait_for("both folders", lambda: fhui.names(s, left) == ["..", "a"] and fhui.names(s, right) == ["..", "b"])
    s.click_row(right, 1)
    fhui.wait_for("the right cursor on b", lambda: fhui.cursor_name(s, right) == "b")
    s.click_row(left, 1)
    fhui.wait_for("the left cursor on a", lambda: fhui.cursor_name(s, left) == "a")

    disabled, enabled = set(), set()
    for menu in MENUS:
        for name, on in menu_items(s, frame, menu):
            (enabled if on else disabled).add(name)
    assert disabled == BY_STATE | NOT_BUILT, ("disabled now: %r; expected: %r" % (
        sorted(disabled), sorted(BY_STATE | NOT_BUILT)))
    # The everyday commands are there and on.
    for name in ("Open a.txt", "Copy To...", "Move To...", "Move to Trash", "Compare with 'b.txt'", "Get Info",
                 "Select All", "Preferences...", "As Thumbnails", "Show Folder Tree", "Open Terminal Here",
                 "Fernhollow Home Page"):
        assert name in enabled, (name, sorted(enabled))


fhui.run_case(body, prepare=prepare)
