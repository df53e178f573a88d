"""Move a file onto a folder of the same name with "Overwrite All" chosen: the job still asks,
the sheet says the existing item is a folder, and Overwrite replaces the folder by the file
only then."""
import os
import fhui


def prepare(home):
    os.makedirs(home + "/from")
    with open(home + "/from/thing", "w") as f:
        f.write("the file")
    os.makedirs(home + "/to/thing")
    with open(home + "/to/thing/old.txt", "w") as f:
        f.write("the folder's")
    os.makedirs(os.path.dirname(fhui.settings_paths(home)["settings"]), exist_ok=True)
    fhui.archive(fhui.settings_paths(home)["settings"], "_Settings",
                 fhui.settings(home + "/from", home + "/to"))


def window_named(s, name):
    return next((f for f in s.frames(timeout=2) if f.name == name), None)


def window_with(s, name):
    return next((f for f in s.frames(timeout=2) if s.walk(f, lambda n: n.name == name)), None)


def body(s):
    frame = fhui.main_frame(s)
    left, right = fhui.pane_tables(s, frame)
    fhui.wait_for("the file in the left list", lambda: fhui.names(s, left) == ["..", "thing"])
    fhui.wait_for("the folder in the right list", lambda: fhui.names(s, right) == ["..", "thing"])
    s.key("Down", "F6")

    # The Move dialog: the option for all clashes is "Overwrite All".
    dialog = fhui.wait_for("the Move dialog", lambda: window_named(s, "Move"))
    # The option pop-up shows its choice as its name.
    option = fhui.wait_for("the option pop-up", lambda: next(
        (n for n in s.walk(dialog, lambda n: n.getRoleName() == "combo box")
         if s.walk(n, lambda i: i.name == "Keep Both All")), None))
    import pyatspi
    for _ in range(8):
        if option.getState().contains(pyatspi.STATE_FOCUSED):
            break
        s.key("Tab")
    s.key("Down", "Down")
    fhui.wait_for("Overwrite All chosen", lambda: option.name == "Overwrite All")
    s.key("Return")

    # A folder met by a file is asked anyway, and the sheet says what is there.
    sheet = fhui.wait_for("the conflict sheet", lambda: window_with(s, "Overwrite Old"))
    message = s.walk(sheet, lambda n: n.name == "Message")[0]
    text = fhui.wait_for("the sheet's message", lambda: message.description)
    assert "'thing' already Exists !!" in text, text
    assert "The existing item is a folder." in text, text
    assert os.path.isdir(s.home + "/to/thing"), "the folder went before the answer"

    s.key("Right", "Return")  # Overwrite
    fhui.wait_for("the file in the folder's place", lambda: os.path.isfile(s.home + "/to/thing"))
    assert open(s.home + "/to/thing").read() == "the file"
    fhui.wait_for("the source gone", lambda: not os.path.exists(s.home + "/from/thing"))
    leftovers = [n for n in os.listdir(s.home + "/to") if n.startswith(".fh-copy-")]
    assert not leftovers, leftovers
    fhui.wait_for("the right list shows the file", lambda: fhui.names(s, right) == ["..", "thing"])


fhui.run_case(body, prepare=prepare)
