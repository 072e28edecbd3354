"""The real binary on the real GNOME Shell 43: gnome-shell --x11 is the compositor on Xvfb and
draws the background itself from org.gnome.desktop.background in the real dconf, and the screen
is read back, in the light and the dark style. One test: the shell is heavy to start. Skipped
where gnome-shell is not installed."""

import os
import shutil
import subprocess
import sys
import unittest

sys.path.insert(0, os.path.dirname(__file__))
import harness  # noqa: E402
import real_desktop  # noqa: E402
from harness import wait_for  # noqa: E402

GNOME = {"XDG_CURRENT_DESKTOP": "GNOME"}


@unittest.skipUnless(shutil.which("gnome-shell"), "gnome-shell is not installed")
class GnomeShellTest(harness.DesktopTestCase):
    def test_background_follows_the_picture_in_light_and_dark(self):
        desk = self.desk
        # The shell's background code asks the system bus for the login manager and gives up
        # without one: a private bus stands in for it (nothing needs to answer on it).
        system_bus = desk.spawn(["dbus-daemon", "--session", "--nofork", "--print-address=1"],
                                stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
        desk.env["DBUS_SYSTEM_BUS_ADDRESS"] = system_bus.stdout.readline().strip()
        harness.start_session_bus(desk)
        desk.env["GSETTINGS_BACKEND"] = "dconf"
        shell, shell_log = harness.spawn_logged(desk, ["gnome-shell", "--x11", "--sm-disable"], "gnome-shell.log",
                                                dict(GNOME, XDG_SESSION_TYPE="x11"))
        wait_for(lambda: "GNOME Shell started" in harness.read_text(shell_log) or shell.poll() is not None,
                 timeout=90, what="GNOME Shell")
        self.assertIsNone(shell.poll(), harness.read_text(shell_log)[-2000:])

        def gsettings(*args):
            run = desk.run(["gsettings"] + list(args))
            self.assertEqual(run.returncode, 0, run.stderr)
            return run.stdout.strip()

        reader = real_desktop.ScreenReader(desk.display)
        self.addCleanup(reader.close)

        # The shell starts in the overview, which shows the background shrunk on grey; Escape
        # leaves it, and the top bar turns black.
        def desktop_shown():
            centre = reader.pixel(640, 400)
            if reader.pixel(3, 3) == (0, 0, 0) and centre != (0, 0, 0) and reader.pixel(3, 400) == centre:
                return True
            desk.run(["xdotool", "key", "Escape"])
            return False

        wait_for(desktop_shown, timeout=30, interval=0.5, what="the desktop outside the overview")
        # Below the top bar, at the centre and at the left edge.
        # GNOME Shell keeps the decoded picture of a file until it sees the file change while it
        # shows it: one rewritten while another picture is on screen comes back with its old
        # contents (seen here: the old and the other colour in turn, never the new one), whatever
        # GSettings says, and a second spelling of the path is the same file to GIO. Not checked.
        checks = real_desktop.ApplyChecks(self, desk, lambda: reader.pixel(640, 400), [(640, 400), (3, 400)],
                                          rewrite_while_hidden=False)
        picture, log = checks.run_murivo(GNOME, "GSettings keeps")
        self.assertIn("wallpaper backend gnome", harness.read_text(log))
        self.assertEqual(gsettings("get", "org.gnome.desktop.background", "picture-uri"),
                         gsettings("get", "org.gnome.desktop.background", "picture-uri-dark"))

        # The dark style shows the same picture, and the next one too.
        shown = checks.colour_at()
        gsettings("set", "org.gnome.desktop.interface", "color-scheme", "prefer-dark")
        folder = os.path.join(desk.tmp, "dark")
        os.makedirs(folder)
        harness.make_picture(os.path.join(folder, "magenta.bmp"), "magenta", "320x200")
        with real_desktop.Sampler(desk.display, [(640, 400)]) as sampler:
            ini = harness.write_ini(os.path.join(desk.tmp, "dark.ini"), [folder], interval=10)
            proc, log = harness.spawn_logged(desk, [harness.MURIVO_BIN, "--config", ini], "dark.log",
                                             dict(real_desktop.BACKEND_LOG, **GNOME))
            checks.wait_colour("magenta")
        self.assertEqual(sampler.others(shown, real_desktop.COLOURS["magenta"])[:5], [])
        self.assertEqual(self.stop(proc), 0)
        self.assertIn("magenta.bmp", gsettings("get", "org.gnome.desktop.background", "picture-uri-dark"))


if __name__ == "__main__":
    unittest.main()
