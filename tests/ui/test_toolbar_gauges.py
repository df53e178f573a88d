"""The default toolbar in order, the processor and memory gauges moving with the machine's
load, the processor count under the CPU gauge, and a toolbar button reaching its command."""
import os, re, subprocess, sys, time
import fhui

EXPECTED_BUTTONS = ["Refresh", "Back", "Next", "List", "Thumbnail", "Search", "Bookmark",
                    "Preference", "Terminal", "About"]


def toolbar_of(s, frame):
    return fhui.wait_for("the toolbar", lambda: next(iter(
        s.walk(frame, lambda n: n.getRoleName() == "tool bar")), None))


def gauge(s, toolbar, name):
    return fhui.wait_for(name, lambda: next(iter(
        s.walk(toolbar, lambda n: n.getRoleName() == "progress bar" and n.name == name)), None))


def percent(node, prefix):
    m = re.fullmatch(prefix + r"(\d+)%", node.description or "")
    return int(m.group(1)) if m else None


def windows(s):
    """The names of the program's windows, message boxes included."""
    app = s.app_node()
    return [app.getChildAtIndex(i).name for i in range(app.childCount)] if app else []


class LoadMeter:
    """The machine's processor load over the last gauge tick or so, from /proc/stat."""
    def __init__(self):
        self.last = (time.time(), self.ticks())

    @staticmethod
    def ticks():
        busy = idle = 0
        with open("/proc/stat") as f:
            for line in f:
                if line.startswith("cpu") and line[3].isdigit():
                    v = [int(x) for x in line.split()[1:9]]
                    busy += v[0] + v[1] + v[2] + v[5] + v[6] + v[7]
                    idle += v[3] + v[4]
        return busy, idle

    def agrees(self, shown):
        at, (busy, idle) = self.last
        if time.time() - at < 1.5 or shown is None:
            return False
        now = self.ticks()
        self.last = (time.time(), now)
        total = (now[0] - busy) + (now[1] - idle)
        load = 100 * (now[0] - busy) / total if total else 0
        return abs(load - shown) <= 25


def used_memory():
    info = {}
    with open("/proc/meminfo") as f:
        for line in f:
            key, value = line.split(":", 1)
            info[key] = int(value.split()[0])
    return 100 - info["MemAvailable"] * 100 // info["MemTotal"]


def body(s):
    frame = fhui.main_frame(s)
    toolbar = toolbar_of(s, frame)
    # (The bar's own overflow button has no name.)
    buttons = [b.name for b in s.walk(toolbar, lambda n: n.getRoleName() in
                                      ("push button", "toggle button", "check box")) if b.name]
    assert buttons == EXPECTED_BUTTONS, buttons

    cpu = gauge(s, toolbar, "CPU Usage")
    ram = gauge(s, toolbar, "RAM Usage")
    cores = os.sysconf("SC_NPROCESSORS_ONLN")
    fhui.wait_for("the processor count under the gauge",
                  lambda: "%d Core" % cores in [n.name for n in
                                                s.walk(toolbar, lambda n: n.getRoleName() == "label")])
    fhui.wait_for("the memory gauge", lambda: percent(ram, "RAM ") is not None)
    assert abs(percent(ram, "RAM ") - used_memory()) <= 5, (ram.description, used_memory())

    # Every processor busy moves the gauge to half or more, whatever else the machine does.
    burners = [subprocess.Popen([sys.executable, "-c",
                                 "import time\nend = time.time() + 20\nwhile time.time() < end: pass"])
               for _ in range(cores)]
    try:
        fhui.wait_for("a busy processor gauge", lambda: (percent(cpu, "CPU ") or 0) >= 50, timeout=15)
    finally:
        for b in burners:
            b.kill()
            b.wait()
    # The machine is shared: whatever else runs, the gauge follows the load we measure over
    # the same stretch of time.
    meter = LoadMeter()
    fhui.wait_for("the gauge following the machine", lambda: meter.agrees(percent(cpu, "CPU ")), timeout=20)

    # A toolbar button sends its command: About shows its box.
    about = next(b for b in s.walk(toolbar, lambda n: n.getRoleName() == "push button")
                 if b.name == "About")
    x, y, w, h = s.extents(about)
    subprocess.run(["xdotool", "mousemove", str(x + w // 2), str(y + h // 2), "click", "1"], env=s.env)
    fhui.wait_for("the About box", lambda: "About Fernhollow" in windows(s))
    s.key("Return")
    fhui.wait_for("the About box gone", lambda: "About Fernhollow" not in windows(s))
    s.key("ctrl+q")
    assert s.wait_exit(20) == 0


fhui.run_case(body)
