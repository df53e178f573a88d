"""The pointer and the screen for the tests of the real window: real X pointer events through
xdotool (clicks, presses held while the pointer moves, drags across windows), colours read from
the screen, the thumbnail grid over accessibility, and another program that drags files."""
import os, re, subprocess, time
import fhui


def xdo(session, *args):
    subprocess.run(["xdotool", *[str(a) for a in args]], env=session.env, check=True)


def click(session, x, y, button=1, modifiers=()):
    for m in modifiers:
        xdo(session, "keydown", m)
    xdo(session, "mousemove", x, y, "sleep", "0.05", "click", button)
    for m in reversed(modifiers):
        xdo(session, "keyup", m)
    time.sleep(0.15)


def drag(session, start, end, steps=14, modifiers=()):
    """Presses at start, moves in steps to end (the way a hand does, so the desktop's drag
    protocol sees every window on the way), and releases there."""
    for m in modifiers:
        xdo(session, "keydown", m)
    xdo(session, "mousemove", start[0], start[1], "sleep", "0.1", "mousedown", 1)
    for i in range(1, steps + 1):
        x = start[0] + (end[0] - start[0]) * i // steps
        y = start[1] + (end[1] - start[1]) * i // steps
        xdo(session, "mousemove", x, y, "sleep", "0.06")
    xdo(session, "sleep", "0.3", "mouseup", 1)
    for m in reversed(modifiers):
        xdo(session, "keyup", m)
    time.sleep(0.2)


def pixel(session, x, y):
    """The colour on screen at a point, as (r, g, b) from 0 to 255."""
    out = subprocess.run(["import", "-window", "root", "-crop", "1x1+%d+%d" % (x, y), "-depth", "8", "txt:-"],
                         env=session.env, capture_output=True, text=True).stdout
    m = re.search(r"\((\d+(?:\.\d+)?),(\d+(?:\.\d+)?),(\d+(?:\.\d+)?)", out.splitlines()[-1] if out else "")
    return tuple(int(float(v)) for v in m.groups()) if m else None


def near(rgb, want, tolerance=40):
    return rgb is not None and all(abs(a - b) < tolerance for a, b in zip(rgb, want))


def centre(session, node):
    x, y, w, h = session.extents(node)
    return x + w // 2, y + h // 2


def grids(session, frame):
    """The thumbnail grids on screen, left to right."""
    found = session.walk(frame, lambda n: n.getRoleName() == "list" and n.name == "Thumbnails")
    return sorted([g for g in found if session.extents(g)[2] > 0], key=lambda g: session.extents(g)[0])


def cells(session, grid):
    """The grid's cells as (name, node), in order. The list offers every column of the rows; only
    the Name column's items have a place on screen."""
    out = []
    for i in range(grid.childCount):
        c = grid.getChildAtIndex(i)
        if c is not None and c.getRoleName() == "list item" and session.extents(c)[2] > 0:
            out.append((c.name, c))
    return out


def cell(session, grid, name):
    return next(node for n, node in cells(session, grid) if n == name)


def visible(session, area, node):
    ax, ay, aw, ah = session.extents(area)
    x, y, w, h = session.extents(node)
    return w > 0 and y >= ay and y + h <= ay + ah


def start_drag_source(session, title, uris):
    """Another program's window at the top left of the screen that drags the URIs when pressed;
    its output says how the drop ended."""
    exe = os.environ.get("FH_DRAG_SOURCE") or os.path.join(os.path.dirname(fhui.program()), "fh_drag_source")
    out = open(os.path.join(session.tmp, "drag_source.log"), "w")
    p = subprocess.Popen([exe, title, *uris], env=session.env, stdout=out, stderr=subprocess.STDOUT,
                         start_new_session=True)
    session.procs.append(p)
    ids = fhui.wait_for("the drag source's window", lambda: subprocess.run(
        ["xdotool", "search", "--name", "^%s$" % title], env=session.env, capture_output=True,
        text=True).stdout.split())
    return p, ids[0], out.name


def window_geometry(session, window_id):
    out = subprocess.run(["xdotool", "getwindowgeometry", "--shell", window_id], env=session.env,
                         capture_output=True, text=True).stdout
    values = dict(line.split("=", 1) for line in out.split() if "=" in line)
    return int(values["X"]), int(values["Y"]), int(values["WIDTH"]), int(values["HEIGHT"])


def dark_theme_file():
    """The built-in dark list theme as the build made it."""
    build = os.path.dirname(os.path.dirname(fhui.program()))
    return os.path.join(build, "resources", "themes", "generated", "default-dark.colorFont")
