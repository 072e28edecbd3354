"""The real binary on the real Plasma 5.27 desktop: plasmashell (software Qt Quick, no GPU) on
Xvfb with a private session bus, driven through its scripting interface, and the screen read
back. One test: the shell is heavy to start. Skipped where plasmashell is not installed
(Debian package plasma-desktop)."""

import os
import shutil
import sys
import unittest

sys.path.insert(0, os.path.dirname(__file__))
import harness  # noqa: E402
import real_desktop  # noqa: E402
import two_monitors  # noqa: E402
from harness import wait_for  # noqa: E402

KDE = {"XDG_CURRENT_DESKTOP": "KDE"}


def evaluate(desk, script):
    return desk.run(["dbus-send", "--session", "--print-reply", "--dest=org.kde.plasmashell", "/PlasmaShell",
                     "org.kde.PlasmaShell.evaluateScript", "string:" + script])


@unittest.skipUnless(shutil.which("plasmashell"), "plasmashell is not installed (Debian package plasma-desktop)")
class PlasmaDesktopTest(harness.DesktopTestCase):
    def test_desktop_shows_each_picture_without_a_flash(self):
        desk = self.desk
        harness.start_session_bus(desk)
        harness.spawn_logged(desk, ["plasmashell", "--no-respawn"], "plasmashell.log",
                             {"QT_QUICK_BACKEND": "software", "KDE_FULL_SESSION": "true",
                              "KDE_SESSION_VERSION": "5", **KDE})
        wait_for(lambda: "org.kde.image" in evaluate(desk, "print(desktops()[0].wallpaperPlugin)").stdout,
                 timeout=90, what="Plasma's desktop with the image wallpaper")
        reader = real_desktop.ScreenReader(desk.display)
        self.addCleanup(reader.close)
        # Plasma cross-fades (about 0.8 s) from one picture to the next.
        checks = real_desktop.ApplyChecks(self, desk, lambda: reader.pixel(640, 400), [(640, 400), (3, 3)])
        picture, log = checks.run_murivo(KDE, "Plasma shows")
        self.assertIn("wallpaper backend kde", harness.read_text(log))
        image = evaluate(desk, 'var d = desktops()[0]; d.currentConfigGroup = ["Wallpaper", "org.kde.image", "General"];'
                               ' print(d.readConfig("Image"))').stdout
        self.assertTrue("file://" in image and ("second.bmp" in image or "%EB%B0%94" in image), image)

        # A desktop that shows no picture (a plain colour) refuses the change, and that is a failure.
        evaluate(desk, 'desktops()[0].wallpaperPlugin = "org.kde.color"')
        ini = harness.write_ini(os.path.join(desk.tmp, "colour.ini"), [checks.folder], interval=10)
        proc, log = harness.spawn_logged(desk, [harness.MURIVO_BIN, "--config", ini], "colour.log",
                                         dict(real_desktop.BACKEND_LOG, **KDE))
        wait_for(lambda: "Plasma did not take the picture" in harness.read_text(log), timeout=40,
                 what="the refusal (%s)" % harness.read_text(log)[-500:])
        self.assertIn("no desktop uses the image wallpaper plugin", harness.read_text(log))
        self.assertEqual(self.stop(proc), 0)


@unittest.skipUnless(shutil.which("plasmashell"), "plasmashell is not installed (Debian package plasma-desktop)")
class PlasmaTwoMonitorsTest(two_monitors.TwoMonitorTestCase):
    def test_each_screens_desktop_shows_a_picture_of_its_shape(self):
        desk = self.desk
        harness.start_session_bus(desk)
        harness.spawn_logged(desk, ["plasmashell", "--no-respawn"], "plasmashell.log",
                             {"QT_QUICK_BACKEND": "software", "KDE_FULL_SESSION": "true",
                              "KDE_SESSION_VERSION": "5", **KDE})
        wait_for(lambda: "org.kde.image" in evaluate(desk, "print(desktops()[1].wallpaperPlugin)").stdout,
                 timeout=90, what="Plasma's desktop on the second screen")
        two_monitors.check_each_monitor_shows_a_picture_of_its_shape(
            self, desk, KDE, "Plasma shows a picture per monitor")


if __name__ == "__main__":
    unittest.main()
