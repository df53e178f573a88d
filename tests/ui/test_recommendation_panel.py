"""A fresh profile shows the recommendation panel once: its tiles from the program's own
resources, the date of the showing in the key/value store; a second start on the same day
does not show it, More Apps does, and its check box switches the daily showing off."""
import os, time
import fhui

TILES = ["Mossgauge", "Pastelore", "Fernhollow", "Lumewick", "Quietleaf", "Slatebay"]


def windows(s):
    app = s.app_node()
    return [app.getChildAtIndex(i) for i in range(app.childCount)] if app else []


def panel(s):
    return next((w for w in windows(s) if w.getRoleName() == "dialog" and w.name == "Fernhollow"
                 and s.walk(w, lambda n: n.name == "Mossgauge")), None)


def showing(node):
    import pyatspi
    return node is not None and node.getState().contains(pyatspi.STATE_SHOWING)


def store(s):
    _, top = fhui.unarchive(os.path.join(fhui.settings_paths(s.home)["statedir"], "fernhollow.settings"))
    return top["fernhollow.settings"]


def body(s):
    fhui.main_frame(s)
    p = fhui.wait_for("the panel on a fresh profile", lambda: (lambda w: w if showing(w) else None)(panel(s)))
    tiles = [b for b in s.walk(p, lambda n: n.getRoleName() == "push button") if b.name in TILES]
    assert [b.name for b in tiles] == TILES, [b.name for b in tiles]
    assert all(b.description for b in tiles)
    texts = [n.name for n in s.walk(p, lambda n: True)]
    assert "Do not show this window again" in texts and "Close" in texts, texts
    assert "Thank you for downloading !!\nHere are some other apps you may like :" in texts, texts

    # The showing is stored at once, as a date.
    stored = store(s)["_lastTimeShowAdPanel"]
    assert stored["$class"] == "NSDate", stored
    assert abs(stored["NS.time"] + 978307200 - time.time()) < 300, stored

    s.key("Escape")
    fhui.wait_for("the panel closed", lambda: not showing(panel(s)))
    s.key("ctrl+q")
    assert s.wait_exit(20) == 0

    # The same day again: launching finishes (the title is set) without the panel.
    s.start_app([])
    fhui.wait_for("the second launch", lambda: any(
        w.name.startswith("Fernhollow Vorn") for w in windows(s)), timeout=20)
    assert not showing(panel(s))

    # More Apps shows it on demand; its box switches the daily showing off.
    frame = fhui.main_frame(s)
    item = fhui.wait_for("More Apps", lambda: next(iter(s.walk(frame, lambda n: n.name == "More Apps...")), None))
    item.queryAction().doAction(0)
    p = fhui.wait_for("the panel on demand", lambda: (lambda w: w if showing(w) else None)(panel(s)))
    box = next(iter(s.walk(p, lambda n: n.name == "Do not show this window again")))
    box.queryAction().doAction(0)
    fhui.wait_for("the switch stored", lambda: store(s).get("_skipCheckAndShowAdPanel") is True)
    assert showing(panel(s))
    s.key("Escape")
    fhui.wait_for("the panel closed", lambda: not showing(panel(s)))
    s.key("ctrl+q")
    assert s.wait_exit(20) == 0


fhui.run_case(body, store={})
