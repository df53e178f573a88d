"""Mounts and unmounts tmpfs on request, from inside the program's private mount namespace
(started beside it by test_disk_monitor.py). Reads "mount PATH" and "umount PATH" lines from
the FIFO given as its argument, one request per line, until the FIFO's writer goes away for good."""
import ctypes
import os
import sys

libc = ctypes.CDLL(None, use_errno=True)


def serve(fifo):
    while True:
        with open(fifo) as requests:
            for line in requests:
                verb, _, path = line.strip().partition(" ")
                if verb == "mount":
                    os.makedirs(path, exist_ok=True)
                    ok = libc.mount(b"fhui", path.encode(), b"tmpfs", 0, None) == 0
                elif verb == "umount":
                    ok = libc.umount(path.encode()) == 0
                else:
                    continue
                if not ok:
                    print("mount_server: %s %s: %s" % (verb, path, os.strerror(ctypes.get_errno())),
                          file=sys.stderr, flush=True)


serve(sys.argv[1])
