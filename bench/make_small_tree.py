#!/usr/bin/env python3
"""20,000 small files of random bytes (1 to 16 KiB) in 100 folders, under FOLDER/tree: the
copy and delete benchmarks' tree.    bench/make_small_tree.py FOLDER"""
import os
import random
import sys

root = sys.argv[1]
random.seed(1)
for d in range(100):
    folder = os.path.join(root, "tree", "d%03d" % d)
    os.makedirs(folder)
    for f in range(200):
        with open(os.path.join(folder, "f%03d.dat" % f), "wb") as out:
            out.write(os.urandom(random.randint(1024, 16384)))
