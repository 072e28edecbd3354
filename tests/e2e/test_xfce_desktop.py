"""The real binary on the real XFCE desktop: xfdesktop draws the backdrop from xfconfd's
settings (started by the private session bus on demand), and the screen is read back. Skipped
where xfdesktop is not installed."""

import os
import shutil
import sys
import unittest

sys.path.insert(0, os.path.dirname(__file__))
import harness  # noqa: E402
import real_desktop  # noqa: E402
import two_monitors  # noqa: E402
from harness import wait_for  # noqa: E402

XFCE = {"XDG_CURRENT_DESKTOP": "XFCE"}


@unittest.skipUnless(shutil.which("xfdesktop"), "xfdesktop is not installed (Debian package xfdesktop4)")
class XfceDesktopTest(harness.DesktopTestCase):
    def test_backdrop_shows_each_picture_without_a_flash(self):
        import dbus  # Debian's python3-dbus

        desk = self.desk
        address = harness.start_session_bus(desk)
        xfconf = dbus.Interface(dbus.bus.BusConnection(address).get_object(
            "org.xfce.Xfconf", "/org/xfce/Xfconf", introspect=False), "org.xfce.Xfconf")

        # Murivo first, on a fresh desktop: it creates the property of every monitor RandR names,
        # which xfdesktop then reads when it starts. Xvfb has one output, "screen"; two more
        # monitors are laid over it. xfdesktop 4.18 draws per output, so only "screen" is seen.
        for name, geometry in (("LEFT", "800/0x800/0+0+0"), ("RIGHT", "480/0x800/0+800+0")):
            desk.run(["xrandr", "--setmonitor", name, geometry, "none"], check=True)
        folder = os.path.join(desk.tmp, "first")
        os.makedirs(folder)
        harness.make_picture(os.path.join(folder, "magenta.bmp"), "magenta", "320x200")
        ini = harness.write_ini(os.path.join(desk.tmp, "first.ini"), [folder], interval=10)
        proc, log = harness.spawn_logged(desk, [harness.MURIVO_BIN, "--config", ini], "first.log",
                                         dict(real_desktop.BACKEND_LOG, **XFCE))
        wait_for(lambda: "backdrop properties" in harness.read_text(log), timeout=20,
                 what="the first picture set (%s)" % harness.read_text(log)[-500:])
        self.assertEqual(self.stop(proc), 0)
        for monitor in ("screen", "LEFT", "RIGHT"):
            self.assertEqual(
                str(xfconf.GetProperty("xfce4-desktop", "/backdrop/screen0/monitor%s/workspace0/last-image" % monitor)),
                os.path.join(folder, "magenta.bmp"))

        # xfdesktop draws nothing until the root says how many workspaces there are, which a
        # window manager would have done.
        harness.set_desktop_root_properties(desk)
        harness.spawn_logged(desk, ["xfdesktop", "--disable-wm-check"], "xfdesktop.log")
        reader = real_desktop.ScreenReader(desk.display)
        self.addCleanup(reader.close)
        # xfdesktop flashes its backdrop colour now and then when a file it shows is rewritten in
        # place, also with Murivo stopped (seen in 1 to 2 of 12 rewrites).
        checks = real_desktop.ApplyChecks(self, desk, lambda: reader.pixel(640, 400), [(640, 400), (3, 3)],
                                          rereads_in_place_writes=True)
        checks.wait_colour("magenta")

        # Then one picture on the one-second rotation: applied again and again, rewritten.
        picture, log = checks.run_murivo(XFCE, "backdrop properties")
        self.assertIn("wallpaper backend xfce", harness.read_text(log))
        shown = str(xfconf.GetProperty("xfce4-desktop", "/backdrop/screen0/monitorscreen/workspace0/last-image"))
        self.assertIn(os.path.realpath(shown), (picture, checks.second))


@unittest.skipUnless(shutil.which("xfdesktop"), "xfdesktop is not installed (Debian package xfdesktop4)")
class XfceTwoMonitorsTest(two_monitors.TwoMonitorTestCase):
    def test_each_monitor_shows_a_picture_of_its_shape(self):
        desk = self.desk
        harness.start_session_bus(desk)
        harness.set_desktop_root_properties(desk)
        harness.spawn_logged(desk, ["xfdesktop", "--disable-wm-check"], "xfdesktop.log")
        two_monitors.check_each_monitor_shows_a_picture_of_its_shape(
            self, desk, XFCE, "a picture per monitor", turn=True)

if __name__ == "__main__":
    unittest.main()
