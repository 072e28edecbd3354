#!/usr/bin/python3
"""Plain-X11 wallpaper figures of Murivo beside feh, xwallpaper and hsetroot, in one run.

Usage: bench/x11_bench.py BUILD_DIR [RUNS]

On a private Xvfb at 1920x1080, then again at 1280x800 (where a 6000x4000 JPEG decodes at a
smaller scale), with pictures made by ImageMagick:
  - one set as a whole process (murivo_bench_x11_set) against the peers' whole processes:
    a 6000x4000 JPEG, and a 4000x3000 BMP (wall and CPU time, the X server's CPU time beside
    each process's, peak RSS);
  - the cost of one change inside the running program (murivo_bench_x11_rotate cost) against
    xwallpaper's whole process, for a 1920x1080 JPEG, the X server's work included on both sides;
  - tick -> new _XROOTPMAP_ID and the event loop's longest stall (murivo_bench_x11_rotate rotate);
  - the tray menu from the request to show it until its window is exposed, kept and relabelled
    as the program does, against a menu made anew each time (murivo_bench_tray_menu);
  - the real program rotating 6000x4000 pictures every second, its icon docked in tint2:
    threads, context switches per change and between ticks, RSS between ticks against idle,
    read from /proc.
Every comparison runs its commands interleaved, RUNS rounds (default 15), and takes medians.
feh runs with a scratch HOME, so its ~/.fehbg goes there.
"""
import json
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import threading
import time


def die(message):
    print(message, file=sys.stderr)
    sys.exit(2)


def start_xvfb(width, height):
    read_end, write_end = os.pipe()
    server = subprocess.Popen(
        ["Xvfb", "-displayfd", str(write_end), "-screen", "0", f"{width}x{height}x24",
         "-noreset", "-nolisten", "tcp"],
        pass_fds=(write_end,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(write_end)
    number = b""
    deadline = time.monotonic() + 20
    while not number.endswith(b"\n") and time.monotonic() < deadline:
        chunk = os.read(read_end, 16)
        if not chunk:
            break
        number += chunk
    os.close(read_end)
    if not number.endswith(b"\n"):
        server.kill()
        die("Xvfb did not start")
    return server, ":" + number.decode().strip()


def server_cpu_ms(pid):
    """The CPU time the X server has used so far, from the scheduler's own count (ns)."""
    with open(f"/proc/{pid}/schedstat") as f:
        return int(f.read().split()[0]) / 1e6


def run_measured(argv, env, server):
    """Runs argv to its end: (wall ms, CPU ms, peak RSS KiB, the X server's CPU ms meanwhile)."""
    server_before = server_cpu_ms(server)
    start = time.perf_counter()
    child = subprocess.Popen(argv, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    _, status, usage = os.wait4(child.pid, 0)
    wall = (time.perf_counter() - start) * 1000
    server_cpu = server_cpu_ms(server) - server_before
    child.returncode = os.waitstatus_to_exitcode(status)
    errors = child.stderr.read().decode(errors="replace")
    child.stderr.close()
    if child.returncode != 0:
        die(f"{argv[0]} failed ({child.returncode}): {errors}")
    return wall, (usage.ru_utime + usage.ru_stime) * 1000, usage.ru_maxrss, server_cpu


def interleaved(commands, server, runs):
    """Each command once per round, in turn; medians of wall, CPU, peak RSS and the server's CPU
    per command. A command is (argv, env)."""
    samples = {name: [] for name in commands}
    for name, (argv, env) in commands.items():  # warm the page cache and the server
        run_measured(argv, env, server)
    for _ in range(runs):
        for name, (argv, env) in commands.items():
            samples[name].append(run_measured(argv, env, server))
    return {name: tuple(statistics.median(s[i] for s in values) for i in range(4))
            for name, values in samples.items()}


def in_process_cost(tool, picture, peer, env, server, runs):
    """Murivo's in-process cost of one change, interleaved with the peer's whole process: (wall,
    CPU, CPU with the server's) for each. The tool prepares and publishes 3 times per run; the
    server's CPU over its whole run (its connection's setup too) is shared out over the 3."""
    murivo_wall, murivo_cpu, murivo_all, peer_wall, peer_cpu, peer_all = [], [], [], [], [], []
    run_measured(peer, env, server)
    for _ in range(runs):
        server_before = server_cpu_ms(server)
        out = subprocess.run([tool, "cost", picture, "3"], env=env, check=True,
                             capture_output=True, text=True).stdout
        server_share = (server_cpu_ms(server) - server_before) / 3
        figures = json.loads(out.strip())
        murivo_wall.append(figures["wall_median_ms"])
        murivo_cpu.append(figures["cpu_median_ms"])
        murivo_all.append(figures["cpu_median_ms"] + server_share)
        wall, cpu, _, server_cpu = run_measured(peer, env, server)
        peer_wall.append(wall)
        peer_cpu.append(cpu)
        peer_all.append(cpu + server_cpu)
    m = statistics.median
    return ((m(murivo_wall), m(murivo_cpu), m(murivo_all)),
            (m(peer_wall), m(peer_cpu), m(peer_all)))


def children(pid):
    try:
        with open(f"/proc/{pid}/task/{pid}/children") as f:
            return [int(p) for p in f.read().split()]
    except OSError:
        return []


def find_program(root_pid, name, deadline):
    while time.monotonic() < deadline:
        pending = [root_pid]
        while pending:
            pid = pending.pop()
            try:
                with open(f"/proc/{pid}/comm") as f:
                    if f.read().strip() == name:
                        return pid
            except OSError:
                pass
            pending.extend(children(pid))
        time.sleep(0.02)
    return None


def process_sample(pid):
    """(RSS KiB, threads, context switches of all threads, the voluntary ones among them) of a
    running process."""
    rss = threads = 0
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith("VmRSS:"):
                rss = int(line.split()[1])
            elif line.startswith("Threads:"):
                threads = int(line.split()[1])
    switches = voluntary = 0
    by_thread = {}
    for task in os.listdir(f"/proc/{pid}/task"):
        try:
            with open(f"/proc/{pid}/task/{task}/comm") as f:
                name = f.read().strip()
            if task == str(pid):
                name = "main"
            with open(f"/proc/{pid}/task/{task}/status") as f:
                for line in f:
                    if line.startswith(("voluntary_ctxt_switches:", "nonvoluntary_ctxt_switches:")):
                        switches += int(line.split()[1])
                    if line.startswith("voluntary_ctxt_switches:"):
                        voluntary += int(line.split()[1])
                        by_thread[name] = by_thread.get(name, 0) + int(line.split()[1])
        except OSError:
            pass
    return rss, threads, switches, voluntary, by_thread


def watch_root_pixmap(spy, changes):
    for _ in spy.stdout:
        changes.append(time.monotonic())


def run_program(murivo, work, display, folder, interval_type, seconds):
    """Runs the real program; returns its samples [(time, rss, threads, switches)] and the times
    at which _XROOTPMAP_ID changed."""
    home = tempfile.mkdtemp(dir=work)
    os.chmod(home, 0o700)
    ini = os.path.join(home, "murivo.ini")
    with open(ini, "w") as f:
        f.write(f"[WallPaper]\nFOLDER CNT=1\nFolder 00={folder}\nIntervalType={interval_type}\n"
                "Random=0\nStartOnBooting=0\nSetupOnStart=0\n")
    env = dict(os.environ, DISPLAY=display, HOME=home, XDG_RUNTIME_DIR=home,
               XDG_CONFIG_HOME=os.path.join(home, "config"), QT_QPA_PLATFORM="xcb")
    changes = []
    spy = subprocess.Popen(["xprop", "-display", display, "-root", "-spy", "_XROOTPMAP_ID"],
                           stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
    reader = threading.Thread(target=watch_root_pixmap, args=(spy, changes))
    reader.start()
    time.sleep(0.3)
    session = subprocess.Popen(["dbus-run-session", "--", murivo, "--config", ini], env=env,
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    pid = find_program(session.pid, "murivo", time.monotonic() + 10)
    if pid is None:
        session.kill()
        die("murivo did not start")
    samples = []
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        samples.append((time.monotonic(),) + process_sample(pid))
        time.sleep(0.02)
    os.kill(pid, 15)
    session.wait(timeout=20)
    spy.kill()
    spy.wait()
    reader.join(timeout=10)
    return samples, changes


def rotation_figures(samples, changes):
    """Threads, context switches per change and between ticks, RSS between ticks."""
    # From 6 s after start: the start-up, the first picture and the program's one-time notice
    # that no tray took its icon (5 s after start, over D-Bus) are behind it by then.
    ticks = [t for t in changes if samples[0][0] + 6 < t < samples[-1][0]]
    if len(ticks) < 4:
        die(f"only {len(ticks)} changes seen while rotating")
    first, last = ticks[0], ticks[-1]
    at = lambda t: min(samples, key=lambda s: abs(s[0] - t))
    per_change = (at(last)[3] - at(first)[3]) / (len(ticks) - 1)
    # Those the program asks for (waiting on the server, waking a thread); the rest are
    # preemptions by whatever else the machine runs.
    voluntary_per_change = (at(last)[4] - at(first)[4]) / (len(ticks) - 1)
    threads_per_change = {
        name: (at(last)[5].get(name, 0) - at(first)[5].get(name, 0)) / (len(ticks) - 1)
        for name in at(last)[5]}
    quiet_switches, quiet_rss = [], []
    for a, b in zip(ticks, ticks[1:]):
        # Between ticks: from 600 ms after one change (its work and the next picture's
        # preparation done) to just before the next.
        window = [s for s in samples if a + 0.6 <= s[0] <= b - 0.05]
        if len(window) >= 2:
            quiet_switches.append(window[-1][3] - window[0][3])
            quiet_rss.append(max(s[1] for s in window))
    threads = max(s[2] for s in samples if s[0] >= ticks[0])
    return {
        "changes": len(ticks) - 1,
        "threads": threads,
        "switches_per_change": per_change,
        "voluntary_switches_per_change": voluntary_per_change,
        "voluntary_by_thread": threads_per_change,
        "switches_between_ticks": max(quiet_switches),
        "rss_between_ticks_kib": max(quiet_rss),
    }


TINT2RC = """panel_items = S
panel_size = 100% 30
panel_position = bottom center horizontal
systray_padding = 2 2 2
systray_icon_size = 22
"""


def make_pictures(work):
    big = os.path.join(work, "photo-6000x4000.jpg")
    subprocess.run(["convert", "-size", "6000x4000", "-seed", "7", "plasma:fractal",
                    "-sampling-factor", "2x2", "-quality", "90", big], check=True)
    hd = os.path.join(work, "photo-1920x1080.jpg")
    subprocess.run(["convert", big, "-resize", "1920x1080!", "-sampling-factor", "2x2",
                    "-quality", "90", hd], check=True)
    bmp = os.path.join(work, "picture-4000x3000.bmp")
    subprocess.run(["convert", big, "-resize", "4000x3000!", "BMP3:" + bmp], check=True)
    rotation = os.path.join(work, "rotation")
    os.mkdir(rotation)
    for name in "abcd":
        shutil.copy(big, os.path.join(rotation, name + ".jpg"))
    return big, hd, bmp, rotation


def measure(tools, pictures, work, width, height, runs):
    """Every figure on a fresh Xvfb of the given size; prints its tables."""
    set_tool, rotate_tool, menu_tool, murivo = tools
    big, hd, bmp, rotation = pictures
    server, display = start_xvfb(width, height)
    env = dict(os.environ, DISPLAY=display)
    feh_home = tempfile.mkdtemp(dir=work)
    feh_env = dict(env, HOME=feh_home)
    tint2rc = os.path.join(work, "tint2rc")
    with open(tint2rc, "w") as f:
        f.write(TINT2RC)
    tray = None
    try:
        print(f"== {width}x{height}: display {display}", flush=True)
        rows = []
        print("one set, whole processes...", flush=True)
        jpeg = interleaved({
            "murivo": ([set_tool, big], env), "feh": (["feh", "--bg-fill", big], feh_env),
            "xwallpaper": (["xwallpaper", "--zoom", big], env),
            "hsetroot": (["hsetroot", "-cover", big], env),
        }, server.pid, runs)
        for peer in ("feh", "xwallpaper", "hsetroot"):
            rows.append(("set 6000x4000 JPEG, wall ms (whole process)", jpeg["murivo"][0],
                         peer, jpeg[peer][0], "<= 0.5x feh" if peer == "feh" else ""))
        for peer in ("feh", "xwallpaper", "hsetroot"):
            rows.append(("set 6000x4000 JPEG, CPU ms, process + X server",
                         jpeg["murivo"][1] + jpeg["murivo"][3], peer,
                         jpeg[peer][1] + jpeg[peer][3], ""))
        rows.append(("  of which the X server's, ms", jpeg["murivo"][3], "feh", jpeg["feh"][3],
                     ""))
        bmp_figures = interleaved({
            "murivo": ([set_tool, bmp], env), "feh": (["feh", "--bg-fill", bmp], feh_env),
            "hsetroot": (["hsetroot", "-cover", bmp], env),
        }, server.pid, runs)
        for peer in ("feh", "hsetroot"):
            target = "<= 1.0x feh" if peer == "feh" else ""
            rows.append(("set 4000x3000 BMP, CPU ms, process + X server",
                         bmp_figures["murivo"][1] + bmp_figures["murivo"][3], peer,
                         bmp_figures[peer][1] + bmp_figures[peer][3], target))
            rows.append(("set 4000x3000 BMP, peak RSS MiB", bmp_figures["murivo"][2] / 1024,
                         peer, bmp_figures[peer][2] / 1024, target))

        print("one change inside the program...", flush=True)
        (m_wall, m_cpu, m_all), (p_wall, p_cpu, p_all) = in_process_cost(
            rotate_tool, hd, ["xwallpaper", "--zoom", hd], env, server.pid, runs)
        rows.append(("change 1920x1080 JPEG, wall ms (in process)", m_wall,
                     "xwallpaper (process)", p_wall, ""))
        rows.append(("change 1920x1080 JPEG, CPU ms (in process)", m_cpu,
                     "xwallpaper (process)", p_cpu, ""))
        rows.append(("  the same, X server included", m_all, "xwallpaper (process)", p_all,
                     "<= 0.5x"))

        print("ticks and stalls...", flush=True)
        latencies, stalls_tick, stalls_all, stalls_quiet = [], [], [], []
        for _ in range(3):
            out = subprocess.run([rotate_tool, "rotate", rotation, "10", "800"], env=env,
                                 check=True, capture_output=True, text=True).stdout
            figures = json.loads(out.strip().splitlines()[-1])
            latencies += figures["latency_ms"]
            stalls_tick.append(figures["longest_stall_at_tick_ms"])
            stalls_all.append(figures["longest_stall_ms"])
            stalls_quiet.append(figures["longest_stall_quiet_ms"])

        print("the tray menu...", flush=True)
        menu = json.loads(subprocess.run([menu_tool, str(max(runs, 10) * 3)], env=env, check=True,
                                         capture_output=True, text=True).stdout.strip())
        rows.append(("tray menu, show to its window exposed, ms", menu["kept_median_ms"],
                     "made anew each time", menu["made_each_time_median_ms"], ""))

        print("the program rotating every second with its icon in tint2, and idle...",
              flush=True)
        tray = subprocess.Popen(["tint2", "-c", tint2rc], env=feh_env,
                                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        time.sleep(0.5)
        # One run sees a dozen changes, and the scheduling of other work moves its figures:
        # the run with the median switches per change of three stands for them all.
        runs_rotating = sorted(
            (rotation_figures(*run_program(murivo, work, display, rotation, 11, 20))
             for _ in range(3)), key=lambda figures: figures["switches_per_change"])
        rotating = runs_rotating[1]
        idle_samples, _ = run_program(murivo, work, display, rotation, 9, 12)
        # Idle: a 24-hour interval, after start-up and the first picture's preparation.
        idle = [s for s in idle_samples if s[0] >= idle_samples[0][0] + 6]
        idle_rss = max(s[1] for s in idle)
        idle_switches = idle[-1][3] - idle[0][3]
        idle_seconds = idle[-1][0] - idle[0][0]

        print()
        print(f"{'what':<46} {'Murivo':>9}  {'peer':<21} {'peer':>9} {'ratio':>6}  target")
        for what, mine, peer, theirs, target in rows:
            print(f"{what:<46} {mine:>9.1f}  {peer:<21} {theirs:>9.1f} {mine / theirs:>5.2f}x  "
                  f"{target}")
        single = [
            ("tick -> new _XROOTPMAP_ID, median ms", statistics.median(latencies), "<= 5"),
            ("  slowest of them, ms", max(latencies), ""),
            ("event loop's longest stall at a tick, ms", max(stalls_tick), "<= 16"),
            ("  longest while rotating, ms", max(stalls_all), ""),
            ("  longest with nothing to do (noise), ms", max(stalls_quiet), ""),
            ("threads while rotating", rotating["threads"], "<= 4"),
            ("context switches per change", rotating["switches_per_change"], "<= 20"),
            ("  of them voluntary", rotating["voluntary_switches_per_change"], ""),
            ("  of them involuntary (preempted)",
             rotating["switches_per_change"] - rotating["voluntary_switches_per_change"], ""),
            ("context switches between ticks", rotating["switches_between_ticks"], "0"),
            (f"context switches idle ({idle_seconds:.0f} s)", idle_switches, "0"),
            ("RSS between ticks, MiB (6000x4000, tray host)",
             rotating["rss_between_ticks_kib"] / 1024, "<= 32"),
            ("RSS idle (24 h interval, next one ready), MiB", idle_rss / 1024, ""),
        ]
        for what, value, target in single:
            print(f"{what:<46} {value:>9.1f}  {'':<21} {'':>9} {'':>6}  {target}")
        by_thread = ", ".join(f"{name} {count:.1f}" for name, count in
                              sorted(rotating["voluntary_by_thread"].items()))
        print(f"(voluntary context switches per change by thread: {by_thread}; per change in "
              "the three runs: " + ", ".join(f"{r['switches_per_change']:.1f}"
                                             for r in runs_rotating) + ")")
        print(f"({rotating['changes']} changes in each of 3 runs of the real program; "
              f"{len(latencies)} ticks of murivo_bench_x11_rotate; medians of {runs} "
              "interleaved rounds)")
        print()
    finally:
        if tray is not None:
            tray.terminate()
            tray.wait()
        server.terminate()
        server.wait()


def main():
    if len(sys.argv) not in (2, 3):
        die(__doc__)
    build = os.path.abspath(sys.argv[1])
    runs = int(sys.argv[2]) if len(sys.argv) == 3 else 15
    tools = (os.path.join(build, "bench", "murivo_bench_x11_set"),
             os.path.join(build, "bench", "murivo_bench_x11_rotate"),
             os.path.join(build, "bench", "murivo_bench_tray_menu"),
             os.path.join(build, "src", "murivo"))
    for tool in tools:
        if not os.access(tool, os.X_OK):
            die(f"{tool} is missing: build first")
    for tool in ("Xvfb", "convert", "feh", "xwallpaper", "hsetroot", "xprop", "dbus-run-session",
                 "tint2"):
        if not shutil.which(tool):
            die(f"{tool} is not installed (scripts/setup.sh installs it)")

    load_before = os.getloadavg()[0]
    work = tempfile.mkdtemp(prefix="murivo-x11-bench.")
    try:
        print(f"{len(os.sched_getaffinity(0))} of {os.cpu_count()} cores, load average "
              f"{load_before:.1f}, {runs} interleaved rounds; making pictures...", flush=True)
        pictures = make_pictures(work)
        for width, height in ((1920, 1080), (1280, 800)):
            measure(tools, pictures, work, width, height, runs)
        print(f"({len(os.sched_getaffinity(0))} of {os.cpu_count()} cores, shared; load average "
              f"{load_before:.1f} before, {os.getloadavg()[0]:.1f} after)")
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
