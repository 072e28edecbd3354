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
            # The program's own (Korean) texts, whatever language the machine runs in.
            "LANG": "C.UTF-8",
        })
        for var in ("LANGUAGE", "LC_ALL", "LC_MESSAGES", "WAYLAND_DISPLAY", "XDG_CURRENT_DESKTOP", "DESKTOP_SESSION", "SWAYSOCK",
                    "KDE_FULL_SESSION", "XDG_SESSION_DESKTOP"):
            self.env.pop(var, None)

    def start_x(self):
        return self.start_display_server(
            ["Xvfb", "-screen", "0", "%dx%dx24" % (self.width, self.height), "-noreset", "-nolisten", "tcp"],
            "Xvfb")

    def start_display_server(self, args, name, **kw):
        """Starts an X server (`args` without -displayfd) and takes its display as this desktop's."""
        # -displayfd lets the server pick a free display number itself, so tests running side by
        # side never race for one.
        read_fd, write_fd = os.pipe()
        proc = subprocess.Popen(args[:1] + ["-displayfd", str(write_fd)] + args[1:], pass_fds=(write_fd,),
                                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, **kw)
        os.close(write_fd)
        number = b""
        with os.fdopen(read_fd, "rb") as pipe:
            while not number.endswith(b"\n"):
                chunk = pipe.read(1)
                if not chunk:
                    break
                number += chunk
        if proc.poll() is not None or not number.strip():
            raise RuntimeError("%s did not start" % name)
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
        end_strays(self.env["HOME"])
        shutil.rmtree(self.tmp, ignore_errors=True)


def _strays(home):
    """Processes that still run with this desktop's HOME: the ones a desktop started on its own
    (Plasma's kioslave5 and krunner history, D-Bus activated services) outlive the programs the
    test started and would keep writing into its folder."""
    marker = b"HOME=" + os.fsencode(home) + b"\0"
    found = []
    for entry in os.listdir("/proc"):
        if not entry.isdigit() or int(entry) == os.getpid():
            continue
        try:
            with open("/proc/%s/environ" % entry, "rb") as f:
                if marker in f.read() + b"\0":
                    found.append(int(entry))
        except OSError:
            pass
    return found


def end_strays(home):
    for sig in (signal.SIGTERM, signal.SIGKILL):
        for pid in _strays(home):
            try:
                os.kill(pid, sig)
            except OSError:
                pass
        try:
            wait_for(lambda: not _strays(home), timeout=5, what="the desktop's own processes to end")
            return
        except AssertionError:
            continue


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


# --- Tray hosts, window trees and a private session bus -----------------------------------------

import ctypes
import re

TINT2RC = """panel_items = S
panel_size = 100% 30
panel_position = bottom center horizontal
panel_monitor = all
panel_background_id = 0
systray_padding = 2 2 2
systray_icon_size = 22
"""

_xlib = None


def _x11():
    global _xlib
    if _xlib is None:
        lib = ctypes.cdll.LoadLibrary("libX11.so.6")
        lib.XOpenDisplay.restype = ctypes.c_void_p
        lib.XOpenDisplay.argtypes = [ctypes.c_char_p]
        lib.XInternAtom.restype = ctypes.c_ulong
        lib.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
        lib.XGetSelectionOwner.restype = ctypes.c_ulong
        lib.XGetSelectionOwner.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
        lib.XCloseDisplay.argtypes = [ctypes.c_void_p]
        _xlib = lib
    return _xlib


def tray_selection_owner(desk, screen=0):
    """The window owning the XEmbed tray selection _NET_SYSTEM_TRAY_S<screen>; 0 when no tray."""
    x = _x11()
    display = x.XOpenDisplay(desk.display.encode())
    if not display:
        return 0
    try:
        return x.XGetSelectionOwner(display, x.XInternAtom(display, b"_NET_SYSTEM_TRAY_S%d" % screen, 0))
    finally:
        x.XCloseDisplay(display)


def set_desktop_root_properties(desk):
    """What a window manager would have set; tint2 stays unmapped without it."""
    for name, value in (("_NET_NUMBER_OF_DESKTOPS", "1"), ("_NET_CURRENT_DESKTOP", "0")):
        desk.run(["xprop", "-root", "-f", name, "32c", "-set", name, value], check=True)


def start_tint2(desk):
    """tint2 with one systray panel item; returns once it owns the tray selection."""
    set_desktop_root_properties(desk)
    rc = os.path.join(desk.tmp, "tint2rc")
    with open(rc, "w") as f:
        f.write(TINT2RC)
    proc = desk.spawn(["tint2", "-c", rc], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    wait_for(lambda: tray_selection_owner(desk) or proc.poll() is not None, what="tint2's tray")
    assert proc.poll() is None, "tint2 exited"
    return proc


def start_trayer(desk):
    """trayer at the top right; returns once it owns the tray selection."""
    proc = desk.spawn(["trayer", "--edge", "top", "--align", "right", "--widthtype", "request",
                       "--height", "24", "--transparent", "false"],
                      stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    wait_for(lambda: tray_selection_owner(desk) or proc.poll() is not None, what="trayer's tray")
    assert proc.poll() is None, "trayer exited"
    return proc


def kill_tray_host(desk, proc):
    """Kills the host as a crash would, and waits until the tray selection is free."""
    proc.kill()
    proc.wait(timeout=10)
    wait_for(lambda: not tray_selection_owner(desk), what="the tray selection to be free")


_TREE_LINE = re.compile(r'^(\s*)(0x[0-9a-f]+) (?:"(.*)"|\(has no name\)): \((.*?)\)\s+'
                        r'(\d+)x(\d+)[+-]-?\d+[+-]-?\d+\s+\+(-?\d+)\+(-?\d+)')


class XWindow:
    def __init__(self, wid, name, classes, width, height, x, y, parent):
        self.id, self.name, self.classes = wid, name, classes
        self.width, self.height, self.x, self.y, self.parent = width, height, x, y, parent

    def __repr__(self):
        return "XWindow(%s %r %r %dx%d+%d+%d)" % (self.id, self.name, self.classes, self.width,
                                                 self.height, self.x, self.y)


def window_tree(desk):
    """Every window below the root as {id: XWindow}; parent is None for top-level windows."""
    out = desk.run(["xwininfo", "-root", "-tree"]).stdout
    windows, stack = {}, []  # stack of (indent, id)
    for line in out.splitlines():
        m = _TREE_LINE.match(line)
        if not m:
            continue
        indent = len(m.group(1))
        while stack and stack[-1][0] >= indent:
            stack.pop()
        parent = stack[-1][1] if stack else None
        classes = tuple(c.lower() for c in re.findall(r'"([^"]*)"', m.group(4)))
        windows[m.group(2)] = XWindow(m.group(2), m.group(3), classes, int(m.group(5)), int(m.group(6)),
                                      int(m.group(7)), int(m.group(8)), parent)
        stack.append((indent, m.group(2)))
    return windows


def top_level(windows, window):
    while window.parent is not None:
        window = windows[window.parent]
    return window


def is_viewable(desk, wid):
    return "Map State: IsViewable" in desk.run(["xwininfo", "-id", wid]).stdout


def embedded_icons(desk, host_class, app_class="murivo"):
    """The app's windows that sit, viewable, inside a top-level window of the tray host."""
    windows = window_tree(desk)
    found = []
    for w in windows.values():
        if app_class in w.classes and w.parent is not None and w.width > 0 and w.height > 0:
            if host_class in top_level(windows, w).classes and is_viewable(desk, w.id):
                found.append(w)
    return found


def app_windows(desk, app_class="murivo"):
    return [w for w in window_tree(desk).values() if app_class in w.classes]


def start_session_bus(desk):
    """A private session bus for this desktop; its address goes into desk.env."""
    proc = desk.spawn(["dbus-daemon", "--session", "--nofork", "--print-address=1"],
                      stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
    address = proc.stdout.readline().strip()
    if not address:
        raise RuntimeError("dbus-daemon gave no address")
    desk.env["DBUS_SESSION_BUS_ADDRESS"] = address
    return address


def spawn_logged(desk, args, name, extra_env=None):
    """Starts a program with stdout and stderr going to a file in the desktop's folder."""
    path = os.path.join(desk.tmp, name)
    log = open(path, "w")
    env = dict(desk.env)
    env.update(extra_env or {})
    proc = subprocess.Popen(args, env=env, stdout=log, stderr=subprocess.STDOUT)
    log.close()
    desk.procs.append(proc)
    return proc, path


def start_sni_watcher(desk, name="watcher.log"):
    """The stand-in StatusNotifierWatcher (fake_sni_watcher.py) on the desktop's session bus;
    returns once it owns its name."""
    script = os.path.join(os.path.dirname(os.path.abspath(__file__)), "fake_sni_watcher.py")
    proc, path = spawn_logged(desk, ["/usr/bin/python3", script], name)
    wait_for(lambda: "ready" in read_text(path) or proc.poll() is not None, what="the watcher")
    assert proc.poll() is None, read_text(path)
    return proc, path


# Makes the program's tray service tell what it receives and does, on its stderr.
TRAY_LOG_ENV = {"QT_LOGGING_RULES": "murivo.tray.debug=true"}
