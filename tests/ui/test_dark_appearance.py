"""With the desktop's dark appearance (the settings portal's colour scheme 1) the whole window is
dark, its menu bar, bars and buttons too, not only the lists."""
import os
import fhui


def lightness(rgb):
    return (max(rgb) + min(rgb)) / 2


def prepare(home):
    os.makedirs(home + "/dark")


def body(s):
    frame = fhui.main_frame(s)
    left, _ = fhui.pane_tables(s, frame)
    fhui.wait_for("the folder", lambda: fhui.names(s, left) == [".."])
    bar = s.walk(frame, lambda n: n.getRoleName() == "menu bar")[0]
    x, y, w, h = s.extents(bar)
    menu_bar = s.pixel(x + w - 20, y + h // 2)  # right of the menus' titles
    buttons = [b for b in s.buttons(frame) if (b.name or "").startswith("New Folder")]
    bx, by, bw, bh = s.extents(buttons[0])
    button = s.pixel(bx + 3, by + bh // 2)  # inside the button, left of its title
    lx, ly, lw, lh = s.extents(left)
    rows = s.pixel(lx + lw // 2, ly + lh - 10)  # the list below its last row
    fhui.screenshot(s, os.environ.get("FH_UI_ARTIFACTS", s.tmp) + "/dark-window.png")
    for name, rgb in (("menu bar", menu_bar), ("button", button), ("list", rows)):
        assert rgb and lightness(rgb) < 100, (name, rgb)


fhui.run_case(body, args=[lambda home: home + "/dark"], prepare=prepare,
              before_app=lambda s: fhui.start_portal(s, 1))
