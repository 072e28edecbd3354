"""The real binary on the real sway 1.7, started once for this file: headless (wlroots' headless
backend, two outputs, the second made with `swaymsg create_output`), with a background of its own
as its default configuration has, swaybar as the tray host and a private session bus. Murivo runs
on Wayland as the same user as sway (sway will not run as root: under root both run as "nobody").
The screen is read with grim, one pixel per output every 20 ms. Skipped where sway, swaybar, swaybg
or grim is missing."""

import json
import os
import pwd
import shutil
import subprocess
import sys
import threading
import time
import unittest

sys.path.insert(0, os.path.dirname(__file__))
import harness  # noqa: E402
from harness import wait_for  # noqa: E402

COLOURS = {"red": (255, 0, 0), "lime": (0, 255, 0), "blue": (0, 0, 255), "yellow": (255, 255, 0),
           "magenta": (255, 0, 255)}
GREY = (63, 63, 63)  # sway's own colour where no background covers an output
LOG = {"QT_LOGGING_RULES": "murivo.wallpaper*.info=true\nmurivo.wallpaper*.warning=true"}
PROGRAMS = ("sway", "swaybar", "swaybg", "swaymsg", "grim", "dbus-daemon", "dbus-send")


class Sway:
    """One headless sway with swaybar and a session bus of its own, all as one user."""

    def __init__(self):
        self.desk = harness.Desktop()
        self.run_dir = os.path.join(self.desk.tmp, "run")
        os.makedirs(self.run_dir, mode=0o700)
        self.prefix = []
        if os.geteuid() == 0:
            nobody = pwd.getpwnam("nobody")
            self.uid, self.gid = nobody.pw_uid, nobody.pw_gid
            self.prefix = ["setpriv", "--reuid=%d" % self.uid, "--regid=%d" % self.gid, "--clear-groups"]
            os.chmod(self.desk.tmp, 0o755)
            for folder, subfolders, files in os.walk(self.desk.tmp):
                for name in [folder] + [os.path.join(folder, f) for f in subfolders + files]:
                    os.chown(name, self.uid, self.gid)
        own = harness.make_picture(os.path.join(self.desk.tmp, "own.bmp"), "yellow", "320x200")
        config = os.path.join(self.desk.tmp, "sway.config")
        with open(config, "w") as f:
            f.write("set $mod Mod4\noutput * bg \"%s\" fill\nbar {\n  position top\n  tray_output *\n}\n" % own)
        bus = os.path.join(self.desk.tmp, "bus")
        self.bus = self.spawn(["dbus-daemon", "--session", "--nofork", "--address=unix:path=" + bus],
                              "dbus.log")
        wait_for(lambda: os.path.exists(bus), what="the session bus")
        self.desk.env.update({"DBUS_SESSION_BUS_ADDRESS": "unix:path=" + bus, "XDG_RUNTIME_DIR": self.run_dir})
        self.sway = self.spawn(["sway", "-c", config], "sway.log", {
            "WLR_BACKENDS": "headless", "WLR_RENDERER": "pixman", "WLR_LIBINPUT_NO_DEVICES": "1"})
        sockets = wait_for(lambda: [n for n in os.listdir(self.run_dir) if n.startswith("sway-ipc.")],
                           what="sway's socket (%s)" % harness.read_text(os.path.join(self.desk.tmp, "sway.log")))
        wait_for(lambda: "wayland-1" in os.listdir(self.run_dir), what="sway's display")
        self.desk.env.update({"SWAYSOCK": os.path.join(self.run_dir, sockets[0]), "WAYLAND_DISPLAY": "wayland-1",
                              "QT_QPA_PLATFORM": "wayland"})
        self.desk.env.pop("DISPLAY", None)
        self.swaymsg("create_output")
        wait_for(lambda: len(self.outputs()) == 2, what="two outputs")
        self.centres = [(o["rect"]["x"] + o["rect"]["width"] // 2, o["rect"]["y"] + o["rect"]["height"] // 2)
                        for o in self.outputs()]

    def spawn(self, args, name, extra_env=None):
        proc, _ = harness.spawn_logged(self.desk, self.prefix + args, name, extra_env)
        return proc

    def run(self, args, **kw):
        return self.desk.run(self.prefix + args, **kw)

    def swaymsg(self, *args):
        return json.loads(self.desk.run(["swaymsg", "-r"] + list(args), check=True).stdout)

    def outputs(self):
        return [o for o in self.swaymsg("-t", "get_outputs") if o.get("active")]

    def pixel(self, x, y):
        out = subprocess.run(["grim", "-g", "%d,%d 1x1" % (x, y), "-t", "ppm", "-"], env=self.desk.env,
                             capture_output=True).stdout
        return tuple(out[-3:]) if len(out) >= 3 else None

    def close(self):
        self.desk.close()


def colour_name(colour):
    for name, value in COLOURS.items():
        if colour == value:
            return name
    return None


class Sampler:
    """Reads the given points every 20 ms in a thread; `frames` holds the colours per frame."""

    def __init__(self, sway, points):
        self.sway, self.points, self.frames = sway, points, []
        self._stop = threading.Event()
        self._thread = threading.Thread(target=self._run, daemon=True)

    def __enter__(self):
        self._thread.start()
        return self

    def __exit__(self, *exc):
        self._stop.set()
        self._thread.join()

    def _run(self):
        while not self._stop.wait(0.02):
            self.frames.append([self.sway.pixel(x, y) for x, y in self.points])

    def others(self, allowed):
        return [frame for frame in self.frames if any(c not in allowed for c in frame)]


@unittest.skipUnless(all(shutil.which(p) for p in PROGRAMS), "sway, swaybar, swaybg or grim missing")
class SwayDesktopTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.sway = Sway()

    @classmethod
    def tearDownClass(cls):
        cls.sway.close()

    def folder(self, name, colours):
        folder = os.path.join(self.sway.desk.tmp, name)
        os.makedirs(folder, mode=0o755)
        for colour in colours:
            harness.make_picture(os.path.join(folder, "%s 'x' $(touch PWNED).bmp" % colour), colour, "320x200")
        return folder

    def ini(self, name, folder, interval):
        return harness.write_ini(os.path.join(self.sway.desk.tmp, name + ".ini"), [folder], interval=interval)

    def start(self, ini, log):
        proc = self.sway.spawn([harness.MURIVO_BIN, "--config", ini], log, LOG)
        self.addCleanup(lambda: proc.poll() is None and proc.kill())
        return proc, os.path.join(self.sway.desk.tmp, log)

    def command(self, ini, *verbs):
        return self.sway.run([harness.MURIVO_BIN, "--config", ini] + list(verbs), timeout=60)

    def shown(self):
        return [colour_name(self.sway.pixel(x, y)) for x, y in self.sway.centres]

    def watcher_items(self):
        out = self.sway.run(["dbus-send", "--session", "--print-reply", "--dest=org.kde.StatusNotifierWatcher",
                             "/StatusNotifierWatcher", "org.freedesktop.DBus.Properties.Get",
                             "string:org.kde.StatusNotifierWatcher", "string:RegisteredStatusNotifierItems"]).stdout
        return [line for line in out.splitlines() if "string" in line and "/StatusNotifierItem" in line]

    def test_rotation_on_two_outputs_without_a_grey_frame_and_the_commands(self):
        folder = self.folder("three", ("red", "lime", "blue"))
        ini = self.ini("three", folder, interval=11)
        proc, log = self.start(ini, "murivo.log")
        points = self.sway.centres
        self.assertEqual(len(points), 2)
        # Each output shows every picture in turn, and only them (sway's own picture at first).
        with Sampler(self.sway, points) as sampler:
            for colour in ("red", "lime", "blue", "red"):
                wait_for(lambda: self.shown() == [colour, colour], timeout=40, interval=0.1,
                         what="both outputs showing %s (%s)" % (colour, harness.read_text(log)[-600:]))
        allowed = [COLOURS[c] for c in ("red", "lime", "blue", "yellow")]
        self.assertGreater(len(sampler.frames), 20, "too few frames to tell")
        self.assertEqual(sampler.others(allowed)[:5], [], "a frame of another colour, as sway's grey %s" % (GREY,))
        self.assertIn("wallpaper backend sway", harness.read_text(log))

        # The tray item is in swaybar's watcher.
        wait_for(self.watcher_items, timeout=20, what="Murivo's item in swaybar's watcher")

        # The commands reach the running Murivo; the instance channel's folder stays private.
        self.assertEqual(os.stat(os.path.join(self.sway.run_dir, "murivo")).st_mode & 0o777, 0o700)
        self.assertEqual(self.command(ini, "--pause").returncode, 0)
        paused = self.shown()
        started = time.monotonic()
        while time.monotonic() - started < 2.5:
            self.assertEqual(self.shown(), paused, "a tick came after --pause")
            time.sleep(0.1)
        self.assertEqual(self.command(ini, "--pause").returncode, 0)
        wait_for(lambda: self.shown() != paused, timeout=10, what="a tick after the resume")
        second = self.command(ini)
        self.assertEqual(second.returncode, 0, second.stderr)
        self.assertIsNone(proc.poll(), "the second start ended the first one")
        self.assertEqual(self.command(ini, "--quit").returncode, 0)
        self.assertEqual(proc.wait(timeout=20), 0)
        self.assertFalse(os.path.exists(os.path.join(folder, "PWNED")))
        # sway's own background goes on with the last picture.
        shown = self.shown()
        self.assertIn(shown[0], ("red", "lime", "blue"))
        self.assertEqual(shown[0], shown[1])

    def test_the_unchanged_picture_again_changes_nothing(self):
        folder = self.folder("one", ("magenta",))
        proc, log = self.start(self.ini("one", folder, interval=11), "one.log")
        wait_for(lambda: self.shown() == ["magenta", "magenta"], timeout=40,
                 what="the one picture (%s)" % harness.read_text(log)[-600:])
        seen = harness.read_text(log).count("already draws")
        with Sampler(self.sway, self.sway.centres) as sampler:
            wait_for(lambda: harness.read_text(log).count("already draws") >= seen + 2, timeout=20,
                     what="two more applies of the same picture")
        self.assertEqual(sampler.others([COLOURS["magenta"]])[:5], [])

        # Killed as a crash would: its swaybg ends with it, or it would cover every picture of
        # the next start.
        proc.kill()
        proc.wait(timeout=20)
        folder = self.folder("after a crash", ("lime",))
        proc, log = self.start(self.ini("after", folder, interval=10), "after.log")
        wait_for(lambda: self.shown() == ["lime", "lime"], timeout=40,
                 what="the next start's picture (%s)" % harness.read_text(log)[-600:])
        proc.terminate()
        self.assertEqual(proc.wait(timeout=20), 0)


if __name__ == "__main__":
    unittest.main()
