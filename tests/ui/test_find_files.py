"""Find files: Ctrl+F on the list opens the window on the list's folder, a typed mask and
Return search, the results stream into the table, Down and Return go to one in the pane, and
after reopening (the results are still there) a double-click goes to another."""
import os
import time
import fhui


FILES = {"proj/a/alpha.txt": "one", "proj/a/beta.txt": "two", "proj/b/gamma.txt": "three",
         "proj/c/readme.md": "four"}


def prepare(home):
    for rel, text in FILES.items():
        os.makedirs(os.path.dirname(os.path.join(home, rel)), exist_ok=True)
        with open(os.path.join(home, rel), "w") as f:
            f.write(text)


def find_window(s):
    return next((f for f in s.frames(timeout=2)
                 if f.getRoleName() == "dialog" and f.name == "Find Files" and fhui.showing(f)), None)



def results(s, window):
    table = next(t for t in s.tables(window) if t.name == "Results")
    col = s.headers(table).index("Name")
    return table, [r[col] for r in s.rows(table)]


def labels(s, window):
    return [name for role, name in s.texts(window) if role == "label"]


def selected_name(s, table):
    rows = table.queryTable().getSelectedRows()
    names = fhui.names(s, table)
    return names[rows[0]] if len(rows) == 1 else None


def double_click(s, cell):
    x, y, w, h = s.extents(cell)
    import subprocess
    subprocess.run(["xdotool", "mousemove", str(x + w // 2), str(y + h // 2), "click", "--repeat", "2",
                    "--delay", "80", "1"], env=s.env)


def body(s):
    frame = fhui.main_frame(s)
    left, _ = fhui.pane_tables(s, frame)
    fhui.wait_for("the project in the left list", lambda: fhui.names(s, left) == ["..", "a", "b", "c"])

    s.key("ctrl+f")
    window = fhui.wait_for("the find window", lambda: find_window(s))
    home = s.home
    fhui.wait_for("the location preset to the list's folder",
                  lambda: any(role == "combo box" and name == home + "/proj" for role, name in s.texts(window)))
    s.type("*.txt")
    s.key("Return")
    fhui.wait_for("three results", lambda: sorted(results(s, window)[1]) == ["alpha.txt", "beta.txt", "gamma.txt"])
    fhui.wait_for("the end of the search", lambda: "[Search Completed !!]" in labels(s, window))
    assert any(l.startswith("Total: 3 item, Size: ") for l in labels(s, window)), labels(s, window)
    fhui.screenshot(s, os.path.join(os.environ.get("FH_UI_ARTIFACTS", s.tmp), "find_files_results.png"))

    # The table has the keys now: Down selects the first row, Return goes there.
    table, names = results(s, window)
    first = names[0]
    s.key("Down")
    fhui.wait_for("a selected result", lambda: table.queryTable().nSelectedRows == 1)
    s.key("Return")
    fhui.wait_for("the find window closed", lambda: find_window(s) is None)
    folder = {"alpha.txt": "a", "beta.txt": "a", "gamma.txt": "b"}[first]
    expected = sorted(os.path.splitext(os.path.basename(p))[0] for p in FILES if p.startswith("proj/%s/" % folder))
    fhui.wait_for("the result's folder in the list", lambda: fhui.names(s, left) == [".."] + expected)
    fhui.wait_for("the cursor on the result", lambda: selected_name(s, left) == os.path.splitext(first)[0])

    # Reopened, the results are still there; a double-click on another goes there.
    s.key("ctrl+f")
    window = fhui.wait_for("the find window again", lambda: find_window(s))
    table, names = fhui.wait_for("the results kept", lambda: (lambda r: r if len(r[1]) == 3 else None)(
        results(s, window)))
    other = next(n for n in names if n == "gamma.txt" or (first == "gamma.txt" and n == "alpha.txt"))
    row = names.index(other)
    cell = table.queryTable().getAccessibleAt(row, s.headers(table).index("Name"))
    double_click(s, cell)
    fhui.wait_for("the find window closed after the double-click", lambda: find_window(s) is None)
    folder = {"alpha.txt": "a", "gamma.txt": "b"}[other]
    fhui.wait_for("the other result's folder", lambda: selected_name(s, left) == os.path.splitext(other)[0]
                  and fhui.names(s, left)[1:] == sorted(os.path.splitext(os.path.basename(p))[0]
                                                        for p in FILES if p.startswith("proj/%s/" % folder)))
    s.key("ctrl+q")
    assert s.wait_exit(20) == 0, "the program did not quit cleanly"


fhui.run_case(body, args=[lambda home: home + "/proj"], prepare=prepare)
