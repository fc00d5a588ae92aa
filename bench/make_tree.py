#!/usr/bin/env python3
"""Synthetic trees for bench/run.sh.

make_tree.py create ROOT FILES FOLDERS MAXBYTES   files of 0..MAXBYTES bytes spread over folders
make_tree.py churn ROOT PERCENT                   change, add and delete PERCENT % of the files each
make_tree.py big PATH MEGABYTES                   one file of that size
make_tree.py names ROOT FROM TO LINK              every file under ROOT/FROM also under ROOT/TO:
                                                  a second name (LINK 1) or a copy (LINK 0)
"""
import os
import random
import sys

SEED = 2026


def payload(rng, size, pool):
    start = rng.randrange(len(pool) - size) if size < len(pool) else 0
    return pool[start:start + size]


def create(root, files, folders, max_bytes):
    rng = random.Random(SEED)
    pool = rng.randbytes(4 * max_bytes + 1)
    dirs = []
    for d in range(folders):
        # Two levels: 50 top folders holding the rest, like a real home folder.
        path = os.path.join(root, "d%02d" % (d % 50), "s%04d" % d)
        os.makedirs(path, exist_ok=True)
        dirs.append(path)
    for i in range(files):
        path = os.path.join(dirs[i % folders], "f%06d.dat" % i)
        with open(path, "wb") as f:
            f.write(payload(rng, rng.randint(0, max_bytes), pool))


def all_files(root):
    out = []
    for base, _, names in os.walk(root):
        out.extend(os.path.join(base, n) for n in names)
    out.sort()
    return out


def churn(root, percent):
    rng = random.Random(SEED + 1)
    files = all_files(root)
    n = len(files) * percent // 100
    picked = rng.sample(files, 2 * n)
    pool = rng.randbytes(65536)
    for path in picked[:n]:  # changed: new content and size, a new time
        with open(path, "ab") as f:
            f.write(payload(rng, rng.randint(1, 4096), pool))
    for path in picked[n:]:  # deleted
        os.unlink(path)
    folders = sorted({os.path.dirname(p) for p in files})
    for i in range(n):  # added
        path = os.path.join(rng.choice(folders), "new%06d.dat" % i)
        with open(path, "wb") as f:
            f.write(payload(rng, rng.randint(0, 20000), pool))


def big(path, megabytes):
    rng = random.Random(SEED + 2)
    block = rng.randbytes(1 << 20)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        for i in range(megabytes):
            f.write(block[i % 4096:] + block[:i % 4096])


def names(root, source, target, link):
    for path in all_files(os.path.join(root, source)):
        other = os.path.join(root, target, os.path.relpath(path, os.path.join(root, source)))
        os.makedirs(os.path.dirname(other), exist_ok=True)
        if link:
            os.link(path, other)
        else:
            with open(path, "rb") as f, open(other, "wb") as g:
                g.write(f.read())


if __name__ == "__main__":
    cmd = sys.argv[1]
    if cmd == "create":
        create(sys.argv[2], int(sys.argv[3]), int(sys.argv[4]), int(sys.argv[5]))
    elif cmd == "churn":
        churn(sys.argv[2], int(sys.argv[3]))
    elif cmd == "big":
        big(sys.argv[2], int(sys.argv[3]))
    elif cmd == "names":
        names(sys.argv[2], sys.argv[3], sys.argv[4], sys.argv[5] == "1")
    else:
        sys.exit(__doc__)
