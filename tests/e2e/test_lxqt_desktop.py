"""The real binary on the real LXQt desktop: pcmanfm-qt --desktop draws it, and the screen is read
back. Skipped where pcmanfm-qt is not installed."""

import os
import re
import shutil
import subprocess
import sys
import unittest

sys.path.insert(0, os.path.dirname(__file__))
import harness  # noqa: E402
import real_desktop  # noqa: E402
from harness import wait_for  # noqa: E402

LXQT = {"XDG_CURRENT_DESKTOP": "LXQt"}


def settings_value(path, key):
    """A value of pcmanfm-qt's settings file (QSettings writes non-ASCII as \\xNNNN)."""
    for line in harness.read_text(path).splitlines():
        if line.startswith(key + "="):
            return re.sub(r"\\x([0-9a-fA-F]{4})", lambda m: chr(int(m.group(1), 16)), line[len(key) + 1:])
    return None


@unittest.skipUnless(shutil.which("pcmanfm-qt"), "pcmanfm-qt is not installed")
class LxqtDesktopTest(harness.DesktopTestCase):
    def test_desktop_shows_each_picture_and_keeps_a_chosen_mode(self):
        desk = self.desk
        harness.start_session_bus(desk)
        # No system defaults: the profile's mode is then "none", which draws no picture at all.
        desk.env["XDG_CONFIG_DIRS"] = os.path.join(desk.tmp, "no-defaults")
        pcmanfm, _ = harness.spawn_logged(desk, ["pcmanfm-qt", "--desktop"], "pcmanfm-qt.log")
        settings = os.path.join(desk.env["XDG_CONFIG_HOME"], "pcmanfm-qt/default/settings.conf")
        wait_for(lambda: real_desktop.bus_has_name(desk, "org.pcmanfm.PCManFM"), timeout=20,
                 what="pcmanfm-qt on the bus")
        reader = real_desktop.ScreenReader(desk.display)
        self.addCleanup(reader.close)
        # The corner too: the picture covers the screen.
        checks = real_desktop.ApplyChecks(self, desk, lambda: reader.pixel(640, 400),
                                          [(640, 400), (3, 3), (1276, 796)])
        picture, log = checks.run_murivo(LXQT, "pcmanfm-qt took")
        self.assertIn("wallpaper backend lxqt", harness.read_text(log))
        self.assertEqual(settings_value(settings, "WallpaperMode"), "none")
        self.assertIn(os.path.realpath(settings_value(settings, "Wallpaper")), (picture, checks.second))

        # A user who chose "fit" keeps it: a square picture then leaves the sides in the
        # background colour. The preferences dialog tells the desktop and stores the mode; from
        # the command line pcmanfm-qt takes a mode but stores its old one, so the file comes after.
        chosen = harness.make_picture(os.path.join(desk.tmp, "chosen.bmp"), "magenta", "100x100")
        desk.run(["pcmanfm-qt", "--set-wallpaper=" + chosen, "--wallpaper-mode=fit"], check=True)
        wait_for(lambda: settings_value(settings, "Wallpaper") == chosen, timeout=20,
                 what="pcmanfm-qt storing the chosen picture")
        subprocess.run(["sed", "-i", "s/^WallpaperMode=.*/WallpaperMode=fit/", settings], check=True)
        folder = os.path.join(desk.tmp, "square")
        os.makedirs(folder)
        harness.make_picture(os.path.join(folder, "yellow.bmp"), "yellow", "100x100")
        ini = harness.write_ini(os.path.join(desk.tmp, "square.ini"), [folder], interval=10)
        proc, log = harness.spawn_logged(desk, [harness.MURIVO_BIN, "--config", ini], "square.log",
                                         dict(real_desktop.BACKEND_LOG, **LXQT))
        wait_for(lambda: real_desktop.near(reader.pixel(640, 400), real_desktop.COLOURS["yellow"]),
                 timeout=20, what="the square picture (%s)" % harness.read_text(log)[-500:])
        self.assertEqual(reader.pixel(3, 400), (0, 0, 0))
        wait_for(lambda: "pcmanfm-qt took --set-wallpaper=" in harness.read_text(log), timeout=20,
                 what="the apply in the log")
        self.assertNotIn("--wallpaper-mode", harness.read_text(log))
        self.assertEqual(self.stop(proc), 0)

        # The profile of an LXQt session, its folder there but empty (as after a first log-in),
        # with the system's defaults: pcmanfm-qt then ignores those and runs in the mode "none".
        # The one picture of "once at start" must show all the same.
        pcmanfm.terminate()
        pcmanfm.wait(timeout=10)
        wait_for(lambda: not real_desktop.bus_has_name(desk, "org.pcmanfm.PCManFM"), timeout=20,
                 what="pcmanfm-qt off the bus")
        desk.env["XDG_CONFIG_DIRS"] = "/etc/xdg:/usr/share"
        os.makedirs(os.path.join(desk.env["XDG_CONFIG_HOME"], "pcmanfm-qt/lxqt"))
        harness.spawn_logged(desk, ["pcmanfm-qt", "--desktop", "--profile=lxqt"], "pcmanfm-qt-lxqt.log")
        wait_for(lambda: real_desktop.bus_has_name(desk, "org.pcmanfm.PCManFM"), timeout=20,
                 what="pcmanfm-qt on the bus again")
        folder = os.path.join(desk.tmp, "first log-in")
        os.makedirs(folder)
        harness.make_picture(os.path.join(folder, "lime.bmp"), "lime", "320x200")
        ini = harness.write_ini(os.path.join(desk.tmp, "first.ini"), [folder], interval=10)
        proc, log = harness.spawn_logged(desk, [harness.MURIVO_BIN, "--config", ini], "first.log",
                                         dict(real_desktop.BACKEND_LOG, **LXQT))
        wait_for(lambda: real_desktop.near(reader.pixel(640, 400), real_desktop.COLOURS["lime"]),
                 timeout=20, what="the picture on an empty profile (%s)" % harness.read_text(log)[-500:])
        # The picture shows while pcmanfm-qt's client is still ending: the log line comes after.
        wait_for(lambda: "pcmanfm-qt took" in harness.read_text(log), timeout=20, what="the apply in the log")
        # The program logs the apply when pcmanfm-qt's command has ended, which can be after the
        # desktop already shows the picture.
        wait_for(lambda: "--wallpaper-mode=stretch" in harness.read_text(log), timeout=20,
                 what="the stretch mode in the log")
        self.assertEqual(self.stop(proc), 0)


if __name__ == "__main__":
    unittest.main()
