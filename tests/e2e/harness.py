"""Shared pieces of the end-to-end tests: a throwaway X server, private user folders, the real
murivo binary, and waiting for a condition with a deadline."""

import os
import shutil
import signal
import subprocess
import tempfile
import time
import unittest

MURIVO_BIN = os.environ.get("MURIVO_BIN", os.path.join(os.path.dirname(__file__), "../../build/src/murivo"))
SCREEN_W, SCREEN_H = 1280, 800


def wait_for(condition, timeout=15.0, interval=0.05, what="condition"):
    """Polls condition() until it returns something truthy; fails after the deadline."""
    deadline = time.monotonic() + timeout
    while True:
        value = condition()
        if value:
            return value
        if time.monotonic() > deadline:
            raise AssertionError("timed out after %.1fs waiting for %s" % (timeout, what))
        time.sleep(interval)


class Desktop:
    """Xvfb with -noreset (so root properties and pixmaps survive clients leaving), a private HOME
    and XDG folders, and no session bus unless one is asked for."""

    def __init__(self, width=SCREEN_W, height=SCREEN_H):
        self.tmp = tempfile.mkdtemp(prefix="murivo-e2e-")
        self.procs = []
        self.display = None
        self.width, self.height = width, height
        self.env = dict(os.environ)
        home = os.path.join(self.tmp, "home")
        for sub in ("", ".config", ".local/share", ".cache"):
            os.makedirs(os.path.join(home, sub), exist_ok=True)
        self.env.update({
            "HOME": home,
            "XDG_CONFIG_HOME": os.path.join(home, ".config"),
            "XDG_DATA_HOME": os.path.join(home, ".local/share"),
            "XDG_CACHE_HOME": os.path.join(home, ".cache"),
            "XDG_RUNTIME_DIR": self.tmp,
            "DBUS_SESSION_BUS_ADDRESS": "unix:path=/nonexistent",
            "QT_QPA_PLATFORM": "xcb",
        })
        for var in ("WAYLAND_DISPLAY", "XDG_CURRENT_DESKTOP", "DESKTOP_SESSION", "SWAYSOCK",
                    "KDE_FULL_SESSION", "XDG_SESSION_DESKTOP"):
            self.env.pop(var, None)

    def start_x(self):
        # -displayfd lets the server pick a free display number itself, so tests running side by
        # side never race for one.
        read_fd, write_fd = os.pipe()
        proc = subprocess.Popen(["Xvfb", "-displayfd", str(write_fd), "-screen", "0",
                                 "%dx%dx24" % (self.width, self.height), "-noreset", "-nolisten", "tcp"],
                                pass_fds=(write_fd,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write_fd)
        number = b""
        with os.fdopen(read_fd, "rb") as pipe:
            while not number.endswith(b"\n"):
                chunk = pipe.read(1)
                if not chunk:
                    break
                number += chunk
        if proc.poll() is not None or not number.strip():
            raise RuntimeError("Xvfb did not start")
        self.procs.append(proc)
        self.display = ":" + number.decode().strip()
        self.env["DISPLAY"] = self.display
        return self

    def run(self, args, **kw):
        return subprocess.run(args, env=self.env, capture_output=True, text=True, **kw)

    def spawn(self, args, **kw):
        kw.setdefault("stdout", subprocess.PIPE)
        kw.setdefault("stderr", subprocess.PIPE)
        proc = subprocess.Popen(args, env=self.env, **kw)
        self.procs.append(proc)
        return proc

    def pixel(self, x, y):
        """The root window's colour at (x, y) as an (r, g, b) tuple, read back from the X server."""
        out = self.run(["import", "-window", "root", "-crop", "1x1+%d+%d" % (x, y), "-depth", "8", "txt:-"]).stdout
        # "0,0: (255,0,0)  #FF0000  red"
        line = [l for l in out.splitlines() if not l.startswith("#")][0]
        rgb = line.split("(")[1].split(")")[0].split(",")
        return tuple(int(float(v)) for v in rgb[:3])

    def screenshot(self, path):
        self.run(["import", "-window", "root", path])
        return path

    def close(self):
        for proc in reversed(self.procs):
            if proc.poll() is None:
                proc.terminate()
                try:
                    proc.wait(timeout=5)
                except subprocess.TimeoutExpired:
                    proc.kill()
                    proc.wait()
            for stream in (proc.stdout, proc.stderr):
                if stream:
                    stream.close()
        shutil.rmtree(self.tmp, ignore_errors=True)


def read_text(path):
    """The file's text, or "" while it does not exist yet."""
    try:
        with open(path, encoding="utf-8", errors="replace") as f:
            return f.read()
    except FileNotFoundError:
        return ""


def make_picture(path, color, size="64x48"):
    """A solid-colour picture file; the format follows the extension unless one is forced."""
    subprocess.run(["convert", "-size", size, "xc:" + color, path], check=True)
    return path


def write_ini(path, folders, interval=1, random=0, setup_on_start=0, platform=None):
    lines = ["[WallPaper]", "FOLDER CNT=%d" % len(folders)]
    lines += ["Folder %02d=%s" % (i, f) for i, f in enumerate(folders)]
    lines += ["IntervalType=%d" % interval, "Random=%d" % random, "StartOnBooting=0",
              "SetupOnStart=%d" % setup_on_start]
    if platform:
        lines.append("[Platform]")
        lines += ["%s=%s" % kv for kv in platform.items()]
    with open(path, "w", encoding="utf-8") as f:
        f.write("\n".join(lines) + "\n")
    return path


class DesktopTestCase(unittest.TestCase):
    """A test case with a fresh X server per test."""

    def setUp(self):
        self.desk = Desktop().start_x()
        self.addCleanup(self.desk.close)

    def start_murivo(self, *args):
        proc = self.desk.spawn([MURIVO_BIN] + list(args))
        return proc

    def stop(self, proc, sig=signal.SIGTERM):
        if proc.poll() is None:
            proc.send_signal(sig)
        return proc.wait(timeout=10)
