"""Pieces shared by the end-to-end tests that run a real desktop's own background program
(xfdesktop, pcmanfm, pcmanfm-qt, caja, plasmashell, gnome-shell, Cinnamon's csd-background) under
Xvfb with a private session bus: reading the colour on screen fast enough to catch a flash, and the checks every desktop
gets (the picture shows, applying it again shows nothing else, new contents under the same name
show, also when they came while Murivo was not running)."""

import ctypes
import os
import threading
import time

import harness
from harness import wait_for

COLOURS = {"red": (255, 0, 0), "lime": (0, 255, 0), "blue": (0, 0, 255), "yellow": (255, 255, 0),
           "magenta": (255, 0, 255), "cyan": (0, 255, 255), "orange": (255, 165, 0)}
BACKEND_LOG = {"QT_LOGGING_RULES": "murivo.wallpaper*.info=true\nmurivo.wallpaper*.warning=true"}

_ZPIXMAP = 2
_ALL_PLANES = 0xFFFFFFFF


class ScreenReader:
    """One X connection that reads single pixels of the root window (children included) in well
    under a millisecond, so the screen can be sampled every 20 ms."""

    def __init__(self, display):
        lib = ctypes.cdll.LoadLibrary("libX11.so.6")
        lib.XOpenDisplay.restype = ctypes.c_void_p
        lib.XOpenDisplay.argtypes = [ctypes.c_char_p]
        lib.XDefaultRootWindow.restype = ctypes.c_ulong
        lib.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
        lib.XGetImage.restype = ctypes.c_void_p
        lib.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int,
                                  ctypes.c_uint, ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]
        lib.XGetPixel.restype = ctypes.c_ulong
        lib.XGetPixel.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_int]
        lib.XDestroyImage.argtypes = [ctypes.c_void_p]
        lib.XCloseDisplay.argtypes = [ctypes.c_void_p]
        self._lib = lib
        self._display = lib.XOpenDisplay(display.encode())
        if not self._display:
            raise RuntimeError("cannot open display %s" % display)
        self._root = lib.XDefaultRootWindow(self._display)

    def pixel(self, x, y):
        image = self._lib.XGetImage(self._display, self._root, x, y, 1, 1, _ALL_PLANES, _ZPIXMAP)
        if not image:
            return None
        value = self._lib.XGetPixel(image, 0, 0)
        self._lib.XDestroyImage(image)
        return ((value >> 16) & 0xFF, (value >> 8) & 0xFF, value & 0xFF)

    def close(self):
        if self._display:
            self._lib.XCloseDisplay(self._display)
            self._display = None


class Sampler:
    """Samples points of the screen every `interval` seconds in a thread until stopped; `frames`
    holds (time, [colours]) in order."""

    def __init__(self, display, points, interval=0.02, pixel=None):
        """`pixel(x, y)`: how to read the screen where it is not an X display."""
        self.frames = []
        self._reader = None if pixel else ScreenReader(display)
        self._pixel = pixel or self._reader.pixel
        self._points, self._interval = points, interval
        self._stop = threading.Event()
        self._thread = threading.Thread(target=self._run, daemon=True)

    def __enter__(self):
        self._thread.start()
        return self

    def __exit__(self, *exc):
        self._stop.set()
        self._thread.join()
        if self._reader:
            self._reader.close()

    def _run(self):
        while not self._stop.wait(self._interval):
            self.frames.append((time.monotonic(), [self._pixel(x, y) for x, y in self._points]))

    def wait_frames(self, count):
        """Returns once `count` more frames are taken."""
        goal = len(self.frames) + count
        wait_for(lambda: len(self.frames) >= goal, timeout=10, interval=self._interval,
                 what="%d more frames of the screen" % count)

    def others(self, start, end=None):
        """The frames with a colour other than `start`, or, with `end`, other than a blend on the
        way from `start` to `end` (desktops that cross-fade show those)."""
        end = end or start
        return [(t, c) for t, c in self.frames if not all(on_the_way(colour, start, end) for colour in c)]


def near(colour, expected, tolerance=12):
    """Whether a colour read back is `expected` give or take scaling and blending artefacts."""
    return colour is not None and all(abs(a - b) <= tolerance for a, b in zip(colour, expected))


def on_the_way(colour, start, end, tolerance=12):
    """Whether `colour` is a blend of `start` and `end` (either one included)."""
    if colour is None:
        return False
    for share in range(0, 101):
        blend = tuple(s + (e - s) * share / 100 for s, e in zip(start, end))
        if near(colour, blend, tolerance):
            return True
    return False


def rewrite_picture(path, colour, size, replace):
    """New contents under the same name: written in place (same inode, new size or time), or as
    a new file renamed over the old one (new inode), as editors and downloads do."""
    temporary = path + ".new" + os.path.splitext(path)[1]
    harness.make_picture(temporary, colour, size)
    if replace:
        os.rename(temporary, path)
        return
    with open(temporary, "rb") as f:
        data = f.read()
    os.remove(temporary)
    with open(path, "r+b") as f:
        f.truncate(0)
        f.write(data)


def count_lines(path, text):
    return harness.read_text(path).count(text)


class ApplyChecks:
    """The checks every real desktop gets, for a harness.Desktop whose background program runs.
    `colour_at()` is the colour on screen at the test point (None while unreadable);
    `points` are the points the flicker sampler watches."""

    def __init__(self, test, desk, colour_at, points, size="320x200", rereads_in_place_writes=False,
                 rewrite_while_hidden=True, pixel=None, rereads_renamed_files=False):
        """`rereads_in_place_writes`: the desktop watches the file itself and may read it while
        it is being rewritten in place, drawing its backdrop colour for a frame whoever set it;
        then only the end of an in-place rewrite is checked; `rereads_renamed_files`: the same for
        a file renamed over it (the desktop reloads it on its own). `rewrite_while_hidden`: also check
        that a picture rewritten while another one is on screen shows its new contents later."""
        self.test, self.desk, self.colour_at, self.points, self.size = test, desk, colour_at, points, size
        self.rereads_in_place_writes = rereads_in_place_writes
        self.rewrite_while_hidden = rewrite_while_hidden
        self.pixel = pixel  # for the samplers, where the screen is not an X display
        self.rereads_renamed_files = rereads_renamed_files
        self.second = None
        self.folder = os.path.join(desk.tmp, "one picture")
        os.makedirs(self.folder, exist_ok=True)

    def wait_colour(self, name, timeout=30):
        expected = COLOURS[name]
        wait_for(lambda: near(self.colour_at(), expected), timeout=timeout,
                 what="the screen showing %s (has %s)" % (name, self.colour_at()))

    def run_murivo(self, env, applied_line, picture_name="바다 #1 'x' $(touch PWNED) back\\slash,semi;colon.bmp",
                   start_colour="red"):
        """Starts murivo with a folder of one picture on the one-second rotation, so the same path
        is applied again every second: the screen must show it and nothing else while it is
        applied again, then show new contents written under the same name, in place and by a
        rename, without a frame of any other colour. The name holds what a shell or a quoting
        slip would break. `applied_line` is the backend's log line for one apply."""
        picture = harness.make_picture(os.path.join(self.folder, picture_name), start_colour, self.size)
        ini = harness.write_ini(os.path.join(self.desk.tmp, "one.ini"), [self.folder], interval=11)
        proc, log = harness.spawn_logged(self.desk, [harness.MURIVO_BIN, "--config", ini], "murivo.log",
                                         dict(BACKEND_LOG, **env))
        self.test.addCleanup(lambda: proc.poll() is None and proc.terminate())
        self.wait_colour(start_colour)

        # Two more applies of the unchanged picture while the screen is watched.
        seen = count_lines(log, applied_line)
        with Sampler(self.desk.display, self.points, pixel=self.pixel) as sampler:
            wait_for(lambda: count_lines(log, applied_line) >= seen + 2, timeout=20,
                     what="two more applies (log: %s)" % harness.read_text(log)[-800:])
            sampler.wait_frames(15)  # the desktop's redraw after the last apply, if it makes one
        self.test.assertGreater(len(sampler.frames), 30, "too few frames to tell")
        self.test.assertEqual(sampler.others(COLOURS[start_colour])[:5], [],
                              "the screen showed another colour while the same picture was applied again")

        # New contents under the same name: shown without any other colour in between.
        previous = start_colour
        for colour, replace in (("blue", False), ("lime", True)):
            with Sampler(self.desk.display, self.points, pixel=self.pixel) as sampler:
                rewrite_picture(picture, colour, self.size, replace)
                self.wait_colour(colour)
                seen = count_lines(log, applied_line)
                wait_for(lambda: count_lines(log, applied_line) >= seen + 1, timeout=20,
                         what="one more apply")
                sampler.wait_frames(15)
            if not (self.rereads_renamed_files if replace else self.rereads_in_place_writes):
                self.test.assertEqual(sampler.others(COLOURS[previous], COLOURS[colour])[:5], [],
                                      "a frame of another colour on the way from %s to %s" % (previous, colour))
            self.test.assertTrue(near(self.colour_at(), COLOURS[colour]), "%s stayed on screen" % colour)
            previous = colour
        self.test.assertIsNone(proc.poll(), harness.read_text(log))
        proc.terminate()
        self.test.assertEqual(proc.wait(timeout=10), 0)

        # New contents while Murivo is not running: the desktop still holds the path, and the
        # next start's first set must show them all the same.
        rewrite_picture(picture, "orange", self.size, replace=False)
        proc, log = harness.spawn_logged(self.desk, [harness.MURIVO_BIN, "--config", ini], "murivo-restart.log",
                                         dict(BACKEND_LOG, **env))
        self.test.addCleanup(lambda: proc.poll() is None and proc.terminate())
        wait_for(lambda: count_lines(log, applied_line) >= 1, timeout=20,
                 what="the first apply after the restart (log: %s)" % harness.read_text(log)[-800:])
        self.wait_colour("orange")
        proc.terminate()
        self.test.assertEqual(proc.wait(timeout=10), 0)

        if not self.rewrite_while_hidden:
            return picture, log
        # A second picture in the folder, and the first one rewritten while the second is on
        # screen: when the first comes round again it shows its new contents.
        self.second = harness.make_picture(os.path.join(self.folder, "second.bmp"), "cyan", self.size)
        proc, log = harness.spawn_logged(self.desk, [harness.MURIVO_BIN, "--config", ini], "murivo-2.log",
                                         dict(BACKEND_LOG, **env))
        self.test.addCleanup(lambda: proc.poll() is None and proc.terminate())
        self.wait_colour("cyan")
        rewrite_picture(picture, "yellow", self.size, replace=False)
        self.wait_colour("yellow")
        self.wait_colour("cyan")
        proc.terminate()
        self.test.assertEqual(proc.wait(timeout=10), 0)
        return picture, log


def root_window_has_child(desk, name):
    """Whether a top-level window of that name exists (the desktop's own window)."""
    return ('"%s"' % name) in desk.run(["xwininfo", "-root", "-children"]).stdout


def bus_has_name(desk, name):
    """Whether the desktop's private session bus has an owner for `name`."""
    import dbus  # Debian's python3-dbus

    bus = dbus.bus.BusConnection(desk.env["DBUS_SESSION_BUS_ADDRESS"])
    try:
        return bool(bus.name_has_owner(name))
    finally:
        bus.close()
