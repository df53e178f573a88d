"""Connect to Server from the keyboard (Ctrl+K): the address dialog, a refusal for an address
that names no server, and the desktop's own message when the mount fails."""
import fhui


def dialog(s, title):
    return fhui.wait_for("the %r window" % title, lambda: next(
        (f for f in s.frames(timeout=2) if f.getRoleName() in ("dialog", "alert") and f.name == title), None))


def gone(s, title):
    fhui.wait_for("the %r window to close" % title, lambda: not any(
        f.name == title for f in s.frames(timeout=2)))


def labels(s, node):
    return [n.name for n in s.walk(node, lambda n: n.getRoleName() == "label") if n.name]


def ask(s, address):
    s.key("ctrl+k")
    panel = dialog(s, "Connect to Server")
    assert "Server address:" in labels(s, panel), labels(s, panel)
    s.type(address)
    s.key("Return")
    box = dialog(s, "ERROR")
    texts = labels(s, box)
    s.key("Return")
    gone(s, "ERROR")
    return texts


def body(s):
    frame = fhui.main_frame(s)
    fhui.pane_tables(s, frame)
    texts = ask(s, "file:///etc")
    assert "The address must begin with smb://, sftp://, ftp://, dav://, davs:// or nfs://." in texts, texts
    # Nothing answers on this port: the desktop says why, in its own words.
    texts = ask(s, "ftp://127.0.0.1:9/")
    assert [t for t in texts if t != "ERROR"], texts


fhui.run_case(body, args=[lambda home: home])
