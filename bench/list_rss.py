#!/usr/bin/python3
"""Peak resident memory of `murivo --list` against find on the same tree, in order and shuffled,
and of an empty list. Prints one table row per case: what | Murivo | find | ratio | budget,
where the budget is 8 MB plus 50 bytes per listed path.
Usage: list_rss.py MURIVO TREE WORKDIR"""

import os
import statistics
import subprocess
import sys


def peak_kib(args):
    """Peak RSS of one run (KiB). GNU time starts the program from its own small image: a child
    forked from this Python would count Python's pages as its peak."""
    result = subprocess.run(["/usr/bin/time", "-f", "%M", "-o", "/dev/stderr"] + args,
                            stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
    if result.returncode != 0:
        raise SystemExit("failed: %s" % " ".join(args))
    return int(result.stderr.strip().splitlines()[-1])


def main():
    murivo, tree, work = sys.argv[1:4]
    empty = os.path.join(work, "empty")
    os.makedirs(empty, exist_ok=True)
    find_args = lambda root: ["find", root, "-type", "f", "(", "-iname", "*.jpg", "-o", "-iname",
                              "*.bmp", ")"]
    print("  %-46s %10s %10s %7s %10s" % ("what", "Murivo", "find", "ratio", "budget"))
    for name, root, shuffled in (("empty list", empty, 0), ("in order", tree, 0),
                                 ("shuffled", tree, 1)):
        ini = os.path.join(work, "rss-%d-%s.ini" % (shuffled, os.path.basename(root)))
        with open(ini, "w") as f:
            f.write("[WallPaper]\nFOLDER CNT=1\nFolder 00=%s\nRandom=%d\n" % (root, shuffled))
        out = subprocess.run([murivo, "--config", ini, "--list"], capture_output=True, check=True).stdout
        paths = out.count(b"\n")
        # Interleaved runs, medians: the machine is shared.
        ours, theirs = [], []
        for _ in range(5):
            ours.append(peak_kib([murivo, "--config", ini, "--list"]))
            theirs.append(peak_kib(find_args(root)))
        mine, peer = statistics.median(ours), statistics.median(theirs)
        budget = 8 * 1024 + paths * 50 / 1024
        print("  %-46s %8.1f MB %7.1f MB %6.2fx %7.1f MB %s" % (
            "peak RSS, --list, %s, %d paths" % (name, paths), mine / 1024, peer / 1024, mine / peer,
            budget / 1024, "ok" if mine <= budget else "OVER"))


if __name__ == "__main__":
    main()
