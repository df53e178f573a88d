#!/usr/bin/env python3
"""Large folders against `ls -l`: the load with its sort, the first sort by Kind, the sorts by
each column, and the peak memory, at 10,000, 101,000 and 303,000 entries.

    bench/folder_scale.py [--build DIR] [--work DIR] [--runs N] [--sizes 10000,101000,303000]

BUILD holds bin/folder_scale_bench (build it in Release); WORK is where the folders are made
(default /var/tmp; they are removed afterwards). RUNS timings of each side (at least 5).

Both sides are whole processes, started the same way and timed from the start to the end of the
process, with their peak memory from the kernel (wait4, turns.py): `ls -l --color=never FOLDER`
(which lstats and sorts every entry) against `folder_scale_bench load FOLDER` (the program's file
view loads the folder, sorts it by name and draws the list offscreen). They run in turns,
A B A B, on the same folder, so a change of load on the machine falls on both; each line gives
the median with the fastest and slowest run in brackets, and the ratio is the median of the
ratios of each round. The same rounds time both on an empty folder, and the net ratio takes
those start-up costs off each side (the program's Qt start-up is some 150 ms, which the user
pays once, not at each folder; ls starts in a few). ls runs in the C.UTF-8 locale, where it compares names byte by byte: the fastest
ls there is (a UTF-8 locale of a language would make it sort by collation, slower).

The first sort by Kind is timed on a folder of 101,000 names without an extension, also as
whole processes: `kind` (load, then the first Kind sort drawn) minus `load` of the same round,
against ls -l of that folder in the same round. The sorts by each column (a header click until
the list is drawn again) are in-process times of the shown list, RUNS rounds over the columns in
turn. Targets: load with the name sort at most 0.7x ls -l (101,000), first Kind sort at most
1.0x ls -l, each column's sort at most 50 ms (101,000).
"""
import argparse
import os
import shutil
import sys
import tempfile

from turns import figures, in_turns, median, ratio, run, spread

EXTENSIONS = ["txt", "jpg", "png", "pdf", "cpp", "h", "mp4", "zip", "md", "json"]


def make_mixed(folder, entries):
    """Files of ten kinds, one folder in 25, one symbolic link in 100 (to files and folders)."""
    os.makedirs(folder)
    folders = entries // 25
    links = entries // 100
    files = entries - folders - links
    for i in range(files):
        os.close(os.open(os.path.join(folder, "file-%d.%s" % (i, EXTENSIONS[i % 10])),
                         os.O_CREAT | os.O_WRONLY, 0o644))
    for i in range(folders):
        os.mkdir(os.path.join(folder, "folder-%d" % i))
    for i in range(links):
        target = "folder-%d" % (i % folders) if i % 2 else "file-%d.txt" % (i * 10)
        os.symlink(target, os.path.join(folder, "link-%d" % i))


def make_without_extension(folder, entries):
    """Names without any extension, the case the kind cache cannot key by extension."""
    os.makedirs(folder)
    for i in range(entries):
        os.close(os.open(os.path.join(folder, "report-%d" % i), os.O_CREAT | os.O_WRONLY, 0o644))


def main():
    here = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", default=os.path.join(here, "build"))
    parser.add_argument("--work", default="/var/tmp")
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--sizes", default="10000,101000,303000")
    args = parser.parse_args()
    if args.runs < 5:
        sys.exit("use at least 5 runs")
    bench = os.path.join(args.build, "bin", "folder_scale_bench")
    if not os.access(bench, os.X_OK):
        sys.exit("no %s: build the folder_scale_bench target first" % bench)
    sizes = [int(s) for s in args.sizes.split(",") if s]

    work = tempfile.mkdtemp(prefix="fh-folder-scale-", dir=args.work)
    home = os.path.join(work, "home")
    os.makedirs(home)
    env = dict(os.environ, LC_ALL="C.UTF-8", HOME=home, XDG_CONFIG_HOME=home + "/.config",
               XDG_STATE_HOME=home + "/.local/state", XDG_CACHE_HOME=home + "/.cache",
               QT_QPA_PLATFORM=os.environ.get("QT_QPA_PLATFORM", "offscreen"))
    empty = os.path.join(work, "empty")
    os.makedirs(empty)
    try:
        print("%d rounds in turns; load at start: %.1f %.1f %.1f" % ((args.runs,) + os.getloadavg()))
        print("%-8s %-26s %-26s %-20s %-20s %s" % ("entries", "ls -l", "load + name sort", "ratio (pairs)",
                                                  "net of start-up", "peak RSS ls / ours"))
        sort_lines = []
        for size in sizes:
            folder = os.path.join(work, "mixed-%d" % size)
            make_mixed(folder, size)
            (ls_t, ls_rss, _), (ours_t, ours_rss, _), (ls0, _, _), (ours0, _, _) = in_turns(
                [["ls", "-l", "--color=never", folder], [bench, "load", folder],
                 ["ls", "-l", "--color=never", empty], [bench, "load", empty]], args.runs, env)
            net_ls = [max(a - b, 1e-6) for a, b in zip(ls_t, ls0)]
            net_ours = [max(a - b, 1e-6) for a, b in zip(ours_t, ours0)]
            print("%-8d %-26s %-26s %-20s %-20s %.0f / %.0f MiB" % (
                size, spread(ls_t), spread(ours_t), ratio(ours_t, ls_t), ratio(net_ours, net_ls),
                median(ls_rss) / 1024, median(ours_rss) / 1024))
            _, _, out = run([bench, "sorts", folder, str(args.runs)], env)
            f = figures(out)
            cols = "  ".join("%s %.1f [%.1f-%.1f]" % (c, *f["sort_%s_ms" % c.lower()])
                             for c in ("Name", "Ext", "Size", "Date", "Kind"))
            sort_lines.append("%-8d first Kind %.1f ms;  %s ms;  peak RSS %.0f MiB" % (
                size, f["first_kind_sort_ms"][0], cols, f["peak_rss_kb"][0] / 1024))
            shutil.rmtree(folder)
        print("(net of start-up: each side less the same program on an empty folder in the same round)")
        print()
        print("sort by each column, header click until drawn (in-process, median [min-max] of %d):" % args.runs)
        for line in sort_lines:
            print(line)

        size = 101000
        folder = os.path.join(work, "plain-%d" % size)
        make_without_extension(folder, size)
        (ls_t, _, _), (load_t, _, _), (kind_t, _, outs) = in_turns(
            [["ls", "-l", "--color=never", folder], [bench, "load", folder], [bench, "kind", folder]],
            args.runs, env)
        inproc = [figures(out)["first_kind_sort_ms"][0] / 1000 for out in outs]
        sort_t = [max(k - l, 1e-6) for k, l in zip(kind_t, load_t)]
        print()
        print("first Kind sort, %d names without an extension (whole processes, in turns):" % size)
        print("  ls -l %s;  load %s;  load + Kind sort %s" % (spread(ls_t), spread(load_t), spread(kind_t)))
        print("  Kind sort (the difference) %s = %s ls -l;  in-process click to drawn %s" % (
            spread(sort_t), ratio(sort_t, ls_t), spread(inproc)))
        print("  load + Kind sort against ls -l: %s" % ratio(kind_t, ls_t))
        shutil.rmtree(folder)
        print("load at end: %.1f %.1f %.1f" % os.getloadavg())
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
