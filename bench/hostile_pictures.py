#!/usr/bin/python3
"""The real program rotating a folder that holds one hostile picture between two good ones.

Usage: bench/hostile_pictures.py BUILD_DIR [SECONDS]

On a private Xvfb (1280x800), at the 1 s interval, for SECONDS (default 12) per file: the
program's peak RSS (VmHWM), how often _XROOTPMAP_ID changed, and the lines it wrote to stderr
about the file. The files (tests/e2e/hostile_pictures.py): progressive JPEG headers claiming
16000x16000, 40000x40000 and 65500x65500, a progressive JPEG of 2048x2048 repeating one scan 100,000 times,
an RLE8 BMP claiming 16384x16384, a JPEG cut in the middle of its data.
Targets: peak RSS under 300 MB for each, at least 6 changes in 12 s with the scan bomb.
"""
import os
import shutil
import subprocess
import sys
import tempfile
import threading
import time

here = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, here)
sys.path.insert(0, os.path.join(here, "..", "tests", "e2e"))
import hostile_pictures  # noqa: E402
from x11_bench import die, start_xvfb, watch_root_pixmap  # noqa: E402


def peak_rss_mib(pid):
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith("VmHWM:"):
                return int(line.split()[1]) / 1024
    return float("nan")


def rotate(murivo, work, display, folder, seconds):
    """(changes, peak RSS MiB, stderr) of the program rotating `folder` for `seconds`."""
    home = tempfile.mkdtemp(dir=work)
    ini = os.path.join(home, "murivo.ini")
    with open(ini, "w") as f:
        f.write(f"[WallPaper]\nFOLDER CNT=1\nFolder 00={folder}\nIntervalType=11\nRandom=0\n"
                "StartOnBooting=0\nSetupOnStart=0\n[Platform]\nWallpaper=x11\n")
    env = dict(os.environ, DISPLAY=display, HOME=home, XDG_RUNTIME_DIR=home,
               XDG_CONFIG_HOME=os.path.join(home, "config"), QT_QPA_PLATFORM="xcb",
               DBUS_SESSION_BUS_ADDRESS="unix:path=/nonexistent")
    changes = []
    spy = subprocess.Popen(["xprop", "-display", display, "-root", "-spy", "_XROOTPMAP_ID"],
                           stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
    reader = threading.Thread(target=watch_root_pixmap, args=(spy, changes))
    reader.start()
    # xprop reports nothing it missed before it watched.
    time.sleep(0.3)
    log_path = os.path.join(home, "stderr")
    with open(log_path, "w") as log:
        program = subprocess.Popen([murivo, "--config", ini], env=env, stdout=subprocess.DEVNULL,
                                   stderr=log)
    start = time.monotonic()
    peak = 0.0
    # Read to the end: killed for its memory, the program has no status left to read.
    while time.monotonic() < start + seconds and program.poll() is None:
        peak = max(peak, peak_rss_mib(program.pid))
        time.sleep(0.05)
    ended = program.poll()
    if ended is None:
        peak = max(peak, peak_rss_mib(program.pid))
        program.terminate()
        program.wait(timeout=20)
    spy.kill()
    spy.wait()
    reader.join(timeout=10)
    # The first change is the first picture, at start.
    counted = [t for t in changes if t >= start]
    with open(log_path, errors="replace") as f:
        said = f.read()
    return len(counted), peak, ended, said


def main():
    if len(sys.argv) not in (2, 3):
        die(__doc__)
    build = os.path.abspath(sys.argv[1])
    seconds = float(sys.argv[2]) if len(sys.argv) == 3 else 12
    murivo = os.environ.get("MURIVO_BIN", os.path.join(build, "src", "murivo"))
    work = tempfile.mkdtemp(prefix="murivo-bench-hostile-")
    server, display = start_xvfb(1280, 800)
    try:
        files = {
            "16000x16000 progressive header": lambda p: hostile_pictures.progressive_claiming(
                p, 16000, 16000),
            "40000x40000 progressive header": lambda p: hostile_pictures.progressive_claiming(
                p, 40000, 40000),
            "65500x65500 progressive header": lambda p: hostile_pictures.progressive_claiming(
                p, 65500, 65500),
            "100,000 scans of 2048x2048": lambda p: hostile_pictures.scan_bomb(
                p, 100000, "2048x2048"),
            "16384x16384 RLE8 BMP": lambda p: hostile_pictures.rle8_bmp_claiming(
                p.replace(".jpg", ".bmp"), 16384),
            "JPEG cut short": lambda p: hostile_pictures.truncated_jpeg(p, "1280x800"),
        }
        # xprop's spy gives up on a property that is not there yet.
        first = os.path.join(work, "first.jpg")
        subprocess.run(["convert", "-size", "64x64", "xc:gray", first], check=True)
        subprocess.run([os.path.join(build, "bench", "murivo_bench_x11_set"), first],
                       env=dict(os.environ, DISPLAY=display), check=True)
        print(f"{'file':<32} {'bytes':>9} {'peak RSS':>9} {'changes':>8}  stderr")
        for what, make in files.items():
            folder = tempfile.mkdtemp(dir=work)
            subprocess.run(["convert", "-size", "1280x800", "xc:red",
                            os.path.join(folder, "a.jpg")], check=True)
            hostile = make(os.path.join(folder, "b.jpg"))
            subprocess.run(["convert", "-size", "1280x800", "xc:blue",
                            os.path.join(folder, "c.jpg")], check=True)
            changes, peak, ended, said = rotate(murivo, work, display, folder, seconds)
            lines = [line for line in said.splitlines() if hostile in line]
            note = lines[0].split(": ", 2)[-1] if lines else "(nothing)"
            if ended is not None:
                note = f"ended with {ended} after {seconds} s or less; " + note
            print(f"{what:<32} {os.path.getsize(hostile):>9} {peak:>6.1f} MB {changes:>8}  "
                  f"{len(lines)} line(s): {note}", flush=True)
    finally:
        server.kill()
        server.wait()
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
