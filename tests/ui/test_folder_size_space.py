"""Space on a folder marks it and shows its size in the Size column: every file, hidden ones and
links included, in all its folders, as find adds them up. Unmarked, it keeps that size."""
import os, subprocess
import fhui


def prepare(home):
    big = home + "/project/big"
    os.makedirs(big + "/deeper/deepest")
    for rel, size in (("a.bin", 300), ("deeper/b.bin", 250), ("deeper/deepest/c.bin", 5), (".hidden", 40)):
        with open(os.path.join(big, rel), "wb") as f:
            f.write(b"x" * size)
    os.symlink("a.bin", big + "/link")
    with open(home + "/project/other.txt", "w") as f:
        f.write("beside")


def size_column(s, table, name):
    hs = s.headers(table)
    for row in s.rows(table):
        if row[hs.index("Name")] == name:
            return row[hs.index("Size")]
    return None


def body(s):
    frame = fhui.main_frame(s)
    left, _ = fhui.pane_tables(s, frame)
    fhui.wait_for("the work folder", lambda: fhui.names(s, left) == ["..", "big", "other"])
    assert size_column(s, left, "big") == "<DIR>"
    found = subprocess.run(["find", s.home + "/project/big", "-xdev", "-mindepth", "1", "!", "-type", "d",
                            "-printf", "%s\n"], capture_output=True, text=True, check=True).stdout.split()
    expected = "%dB" % sum(int(x) for x in found)
    s.key("Down", "space")
    fhui.wait_for("the size of big", lambda: size_column(s, left, "big") == expected)
    # Unmarked by a second Space, it keeps the size it showed.
    s.key("space")
    fhui.wait_for("big unmarked", lambda: any("File: 0/1, DIRs: 0/1" in (n or "") for _, n in s.texts(frame)))
    assert size_column(s, left, "big") == expected


fhui.run_case(body, args=[lambda home: home + "/project"], prepare=prepare)
