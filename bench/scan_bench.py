#!/usr/bin/python3
"""The folder scan: `murivo --list` against find on the same tree, interleaved, and the running
program's event loop while its folders are scanned (murivo_bench_scan_stall).
Usage: scan_bench.py BUILD_DIR TREE WORKDIR [RUNS]

- `murivo --list` (the scan printing as it goes, no shuffle) and
  `find TREE -type f ( -iname *.jpg -o -iname *.bmp )`, one after the other in each of RUNS
  rounds after one warm-up each; medians of the wall time (target: Murivo at most 0.5x find),
  and both must print the same paths in the same order;
- the frame on settings that name TREE five times (five readings of it, as many entries as five
  such trees): OnCreate's time (the icon is added at its end), each scan's time until its list is
  in use, at start and after the settings dialog's OK, how soon the settings command returns
  after OK, and the event loop's longest stall during each scan (a 1 ms probe timer; target: at
  most 16 ms). Medians and the worst of RUNS runs;
- the real program on a private Xvfb with tint2: from its start until its icon sits in the tray,
  with settings that name TREE five times and with one folder of one picture (target: within
  100 ms whatever the tree), the two interleaved, RUNS rounds.
"""
import json
import os
import re
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

TINT2RC = """panel_items = S
panel_size = 100% 30
panel_position = bottom center horizontal
systray_icon_size = 22
"""


def wall_ms(argv):
    start = time.perf_counter()
    subprocess.run(argv, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=True)
    return (time.perf_counter() - start) * 1000


def write_ini(path, folders, random=0):
    with open(path, "w") as f:
        f.write("[WallPaper]\nFOLDER CNT=%d\n" % len(folders))
        for i, folder in enumerate(folders):
            f.write("Folder %02d=%s\n" % (i, folder))
        f.write("IntervalType=9\nRandom=%d\nStartOnBooting=0\nSetupOnStart=0\n" % random)
    return path


def main():
    if len(sys.argv) not in (4, 5):
        raise SystemExit(__doc__)
    build, tree, work = sys.argv[1:4]
    runs = int(sys.argv[4]) if len(sys.argv) == 5 else 10
    murivo = os.path.join(build, "src", "murivo")
    stall_tool = os.path.join(build, "bench", "murivo_bench_scan_stall")

    ini = write_ini(os.path.join(work, "scan.ini"), [tree])
    ours = [murivo, "--config", ini, "--list"]
    find = ["find", tree, "-type", "f", "(", "-iname", "*.jpg", "-o", "-iname", "*.bmp", ")"]
    same = subprocess.run(ours, capture_output=True).stdout == subprocess.run(find, capture_output=True).stdout
    mine, theirs = [], []
    wall_ms(ours), wall_ms(find)
    for _ in range(runs):
        mine.append(wall_ms(ours))
        theirs.append(wall_ms(find))
    m, f = statistics.median(mine), statistics.median(theirs)
    print("  %-52s %9s %9s %7s  %s" % ("what", "Murivo", "find", "ratio", "target"))
    print("  %-52s %6.1f ms %6.1f ms %6.2fx  <= 0.5x find" % (
        "scan, murivo --list vs find, median of %d interleaved" % runs, m, f, m / f))
    print("    (spread: Murivo %.1f-%.1f ms, find %.1f-%.1f ms; same output: %s)" % (
        min(mine), max(mine), min(theirs), max(theirs), "yes" if same else "NO"))

    figures = []
    for shuffled in (0, 1):
        frame_ini = write_ini(os.path.join(work, "frame-%d.ini" % shuffled), [tree] * 5, shuffled)
        for _ in range(runs):
            # The dialog's OK rewrites the file: it is written anew for every run.
            write_ini(frame_ini, [tree] * 5, shuffled)
            out = subprocess.run([stall_tool, frame_ini], capture_output=True, text=True,
                                 check=True).stdout
            figures.append((shuffled, json.loads(out.strip().splitlines()[-1])))
    for shuffled in (0, 1):
        runs_of = [f for s, f in figures if s == shuffled]
        pictures = runs_of[0]["pictures"]
        print("  the frame on the tree named 5 times (%d pictures%s), %d runs:" % (
            pictures, ", shuffled" if shuffled else "", len(runs_of)))
        for key, what, target in (
                ("create_ms", "OnCreate to the icon's add, ms", "<= 100"),
                ("start_scan_ms", "start to the list in use, ms", ""),
                ("start_stall_ms", "longest loop stall during the start's scan, ms", "<= 16"),
                ("ok_returns_ms", "OK to the settings command's return, ms", ""),
                ("ok_scan_ms", "OK to the new list in use, ms", ""),
                ("ok_stall_ms", "longest loop stall during the scan after OK, ms", "<= 16")):
            values = [f[key] for f in runs_of]
            print("    %-52s median %7.1f  worst %7.1f  %s" % (
                what, statistics.median(values), max(values), target))
    dock_figures(murivo, tree, work, runs)


def start_xvfb():
    read_end, write_end = os.pipe()
    server = subprocess.Popen(["Xvfb", "-displayfd", str(write_end), "-screen", "0",
                               "1920x1080x24", "-nolisten", "tcp"], pass_fds=(write_end,),
                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(write_end)
    number = b""
    while not number.endswith(b"\n"):
        chunk = os.read(read_end, 16)
        if not chunk:
            raise SystemExit("Xvfb did not start")
        number += chunk
    os.close(read_end)
    return server, ":" + number.decode().strip()


def docked(display):
    """Whether a window of murivo's sits, with a size, inside tint2's window."""
    tree = subprocess.run(["xwininfo", "-display", display, "-root", "-tree"],
                          capture_output=True, text=True).stdout
    inside, depth = False, None
    for line in tree.splitlines():
        indent = len(line) - len(line.lstrip())
        if '("tint2"' in line:
            inside, depth = True, indent
        elif inside and indent <= depth:
            inside = False
        if inside and '("murivo"' in line and re.search(r"\) +[1-9][0-9]*x[1-9]", line):
            return True
    return False


def tint2_up(display):
    tree = subprocess.run(["xwininfo", "-display", display, "-root", "-tree"],
                          capture_output=True, text=True).stdout
    return '("tint2"' in tree


def dock_ms(murivo, ini, display, work):
    home = tempfile.mkdtemp(dir=work)
    env = dict(os.environ, DISPLAY=display, HOME=home, XDG_RUNTIME_DIR=home,
               XDG_CONFIG_HOME=os.path.join(home, "config"), QT_QPA_PLATFORM="xcb")
    env.pop("DBUS_SESSION_BUS_ADDRESS", None)
    start = time.perf_counter()
    proc = subprocess.Popen([murivo, "--config", ini], env=env, stdout=subprocess.DEVNULL,
                            stderr=subprocess.DEVNULL)
    deadline = start + 20
    while not docked(display) and time.perf_counter() < deadline:
        pass
    ms = (time.perf_counter() - start) * 1000
    proc.terminate()
    proc.wait(timeout=10)
    shutil.rmtree(home, ignore_errors=True)
    return ms


def dock_figures(murivo, tree, work, runs):
    for tool in ("Xvfb", "tint2", "xwininfo"):
        if not shutil.which(tool):
            print("  (no %s: the icon's docking is not measured)" % tool)
            return
    one = os.path.join(work, "one")
    os.makedirs(one, exist_ok=True)
    open(os.path.join(one, "a.jpg"), "w").close()
    large = write_ini(os.path.join(work, "dock-large.ini"), [tree] * 5)
    small = write_ini(os.path.join(work, "dock-one.ini"), [one])
    server, display = start_xvfb()
    rc = os.path.join(work, "tint2rc")
    with open(rc, "w") as f:
        f.write(TINT2RC)
    tray = subprocess.Popen(["tint2", "-c", rc], env=dict(os.environ, DISPLAY=display),
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        # tint2 can take seconds to come up (15 s seen here): the runs wait for its window.
        deadline = time.monotonic() + 60
        while not tint2_up(display) and time.monotonic() < deadline:
            time.sleep(0.05)
        times = {"large": [], "one": []}
        for _ in range(runs):
            times["large"].append(dock_ms(murivo, large, display, work))
            times["one"].append(dock_ms(murivo, small, display, work))
        for name, what in (("large", "the tree named 5 times"), ("one", "one picture")):
            values = times[name]
            print("  %-52s median %7.1f  worst %7.1f  <= 100 ms" % (
                "start to the icon in tint2, %s, ms" % what, statistics.median(values),
                max(values)))
        print("    (xwininfo asked in a loop; each look takes a few ms)")
    finally:
        tray.terminate()
        tray.wait()
        server.terminate()
        server.wait()


if __name__ == "__main__":
    main()
