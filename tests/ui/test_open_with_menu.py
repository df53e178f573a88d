"""The Open With submenu from the keyboard, over applications of the case's own (a private XDG
data folder of recorder entries for a test type): the frequent one first, then the default and
the others, "Other App..." last; choosing one hands it the marked files and makes it the newest
frequent application; on ".." the submenu offers only "Other App..."; F4 hands the marked files
to the text editor of the settings."""
import os, shutil, subprocess, tempfile
import fhui

data = tempfile.mkdtemp(prefix="fh-apps-")
MIME = "application/x-fernhollow-test"


def make_applications():
    os.makedirs(data + "/applications")
    os.makedirs(data + "/mime/packages")
    os.makedirs(data + "/bin")
    with open(data + "/mime/packages/fh-test.xml", "w") as f:
        f.write('<?xml version="1.0"?>\n<mime-info xmlns="http://www.freedesktop.org/standards/shared-mime-info">'
                '<mime-type type="%s"><comment>Recorder test file</comment><glob pattern="*.fhtest"/>'
                '</mime-type></mime-info>\n' % MIME)
    subprocess.run(["update-mime-database", data + "/mime"], check=True, stderr=subprocess.DEVNULL)
    for name in ("one", "two", "three"):
        recorder = "%s/bin/record-%s" % (data, name)
        args = "%s/args-%s" % (data, name)
        with open(recorder, "w") as f:
            f.write("#!/bin/sh\nprintf '%%s\\n' \"$@\" > '%s.part' && mv '%s.part' '%s'\n" % (args, args, args))
        os.chmod(recorder, 0o755)
        with open(entry(name), "w") as f:
            f.write("[Desktop Entry]\nType=Application\nName=Recorder %s\nExec=%s %%F\nMimeType=%s;\n"
                    % (name.capitalize(), recorder, MIME))
    subprocess.run(["update-desktop-database", data + "/applications"], check=True, stderr=subprocess.DEVNULL)


def entry(name):
    return "%s/applications/fh-record-%s.desktop" % (data, name)


def prepare(home):
    os.makedirs(home + "/project")
    for name in ("a.fhtest", "b $(touch PWNED).fhtest"):
        with open(home + "/project/" + name, "w") as f:
            f.write("x")
    with open(home + "/.config/mimeapps.list", "w") as f:
        f.write("[Default Applications]\n%s=fh-record-two.desktop\n" % MIME)
    # Recorder Two is the text editor too.
    settings = fhui.settings(home + "/project", home)
    settings.fields = [(k, entry("two") if k == "textEditorPath" else v) for k, v in settings.fields]
    fhui.archive(fhui.settings_paths(home)["settings"], "_Settings", settings)


def open_with_items(s, frame):
    """Opens File > Open With by keyboard; the submenu's entries, "-" for a separator."""
    import pyatspi
    bar = fhui.wait_for("the menu bar", lambda: next(iter(s.walk(frame, lambda n: n.getRoleName() == "menu bar")), None))
    file_menu = next(bar.getChildAtIndex(i) for i in range(bar.childCount)
                     if bar.getChildAtIndex(i).name.replace("&", "") == "File").getChildAtIndex(0)
    s.key("alt+f")
    holder = fhui.wait_for("the File menu", lambda: next(
        (n for n in (file_menu.getChildAtIndex(i) for i in range(file_menu.childCount))
         if n.name == "Open With" and n.getState().contains(pyatspi.STATE_SHOWING)), None))
    s.key("Down", "Right")
    sub = holder.getChildAtIndex(0)

    def shown():
        items = [sub.getChildAtIndex(i) for i in range(sub.childCount)]
        if not items or not any(n.getState().contains(pyatspi.STATE_SHOWING) for n in items):
            return None
        return ["-" if n.getRoleName() == "separator" else n.name for n in items]
    return fhui.wait_for("the Open With submenu", shown)


def body(s):
    frame = fhui.main_frame(s)
    left, _ = fhui.pane_tables(s, frame)
    fhui.wait_for("the work folder", lambda: fhui.names(s, left) == ["..", "a", "b $(touch PWNED)"])
    s.key("Down", "space", "Down", "space")
    fhui.wait_for("two marked", lambda: any("File: 2/2" in (n or "") for _, n in s.texts(frame)))

    items = open_with_items(s, frame)
    assert items == ["Recorder Three", "-", "Recorder Two", "Recorder One", "-", "Other App..."], items
    # Down walks the entries, not the separators.
    s.key("Down", "Down", "Return")
    args = data + "/args-one"
    fhui.wait_for("the recorder's arguments", lambda: os.path.exists(args))
    work = s.home + "/project/"
    with open(args, "rb") as f:
        assert f.read() == (work + "a.fhtest\n" + work + "b $(touch PWNED).fhtest\n").encode()
    assert not os.path.exists(work + "PWNED")
    name = os.path.basename(s.exe) + ".settings"
    store = os.path.join(fhui.settings_paths(s.home)["statedir"], name)
    fhui.wait_for("the frequent list stored", lambda: fhui.unarchive(store)[1][name].get("_openWithFrequentApps")
                  == [entry("one"), entry("three")])

    # The newest frequent one leads now; on ".." only "Other App..." is left.
    items = open_with_items(s, frame)
    assert items[:3] == ["Recorder One", "Recorder Three", "-"], items
    s.key("Escape", "Escape", "Escape")
    s.key("Home")
    assert open_with_items(s, frame) == ["-", "Other App..."]
    s.key("Escape", "Escape", "Escape")

    # F4 (Edit) hands the marked files to the text editor, which stays out of the frequent list.
    s.key("End", "F4")
    args = data + "/args-two"
    fhui.wait_for("the editor's arguments", lambda: os.path.exists(args))
    with open(args, "rb") as f:
        assert f.read() == (work + "a.fhtest\n" + work + "b $(touch PWNED).fhtest\n").encode()
    assert fhui.unarchive(store)[1][name].get("_openWithFrequentApps") == [entry("one"), entry("three")]


make_applications()
try:
    fhui.run_case(body, args=[lambda home: home + "/project"], prepare=prepare,
                  store={"_skipCheckAndShowAdPanel": True, "_openWithFrequentApps": [entry("three")]},
                  extra_env={"XDG_DATA_DIRS": data + ":/usr/local/share:/usr/share"})
finally:
    shutil.rmtree(data, ignore_errors=True)
