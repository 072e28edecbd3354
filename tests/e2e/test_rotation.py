"""The real binary rotating real wallpapers: the X11 root window, the user's own command and the
GNOME settings, in the order the rotation list gives."""

import os
import signal
import subprocess
import sys
import unittest
import urllib.parse

sys.path.insert(0, os.path.dirname(__file__))
import harness  # noqa: E402
from harness import wait_for  # noqa: E402

COLOURS = {"red": (255, 0, 0), "lime": (0, 255, 0), "blue": (0, 0, 255)}


class RotationTest(harness.DesktopTestCase):
    def pictures(self, names_and_colours):
        folder = os.path.join(self.desk.tmp, "pics")
        os.makedirs(folder, exist_ok=True)
        for name, colour in names_and_colours:
            harness.make_picture(os.path.join(folder, name), colour)
        return folder

    def rotation_order(self, ini):
        out = subprocess.run([harness.MURIVO_BIN, "--config", ini, "--list"], env=self.desk.env,
                             capture_output=True, check=True).stdout
        return out.splitlines()

    def near(self, rgb, expected, tolerance=8):
        return all(abs(a - b) <= tolerance for a, b in zip(rgb, expected))

    def test_x11_root_window_follows_the_list(self):
        folder = self.pictures([("red.jpg", "red"), ("lime.bmp", "lime"), ("blue.jpg", "blue")])
        ini = harness.write_ini(os.path.join(self.desk.tmp, "m.ini"), [folder], interval=11)
        order = [os.path.basename(p).decode().split(".")[0] for p in self.rotation_order(ini)]
        proc, log = harness.spawn_logged(
            self.desk, [harness.MURIVO_BIN, "--config", ini], "murivo.log",
            {"QT_LOGGING_RULES": "murivo.wallpaper.x11.debug=true"})
        # The first tick applies the second entry; then the list wraps round.
        seen = []
        for name in order[1:] + order[:2]:
            wait_for(lambda: self.near(self.desk.pixel(640, 400), COLOURS[name]), timeout=20,
                     what="root window showing %s" % name)
            seen.append(name)
            self.desk.pixel(10, 10)  # corners too: the picture covers the screen
            self.assertTrue(self.near(self.desk.pixel(1270, 790), COLOURS[name]))
        self.assertEqual(seen, order[1:] + order[:2])
        root = self.desk.run(["xprop", "-root", "_XROOTPMAP_ID", "ESETROOT_PMAP_ID"]).stdout.split("\n")
        self.assertEqual(root[0].split()[-1], root[1].split()[-1])
        self.assertEqual(self.stop(proc), 0)
        # Each tick found its picture made ready beforehand (the rotation names the next one as
        # it starts and after every change), so it only had to put it up.
        shown = [line for line in harness.read_text(log).splitlines() if "x11" in line]
        self.assertGreaterEqual(len(shown), 4, shown)
        self.assertTrue(all("shown, prepared ahead" in line for line in shown), shown)

    def test_own_command_gets_each_picture_as_one_argument(self):
        hostile = ["$(touch PWNED).jpg", "a;b'c\".jpg", "-n x.bmp", "plain.jpg"]
        folder = self.pictures([(name, "red") for name in hostile])
        record = os.path.join(self.desk.tmp, "record")
        script = os.path.join(self.desk.tmp, "set wallpaper.sh")
        with open(script, "w") as f:
            f.write('#!/bin/sh\nprintf "%%s\\0" "$@" >> "%s"\n' % record)
        os.chmod(script, 0o755)
        command = '"%s" --fill %%f' % script.replace("\\", "\\\\").replace('"', '\\"')
        ini = harness.write_ini(os.path.join(self.desk.tmp, "m.ini"), [folder], interval=11,
                                platform={"WallpaperCommand": command})
        order = self.rotation_order(ini)
        proc = self.start_murivo("--config", ini)

        def calls():
            if not os.path.exists(record):
                return []
            with open(record, "rb") as f:
                words = f.read().split(b"\0")[:-1]
            return [words[i:i + 2] for i in range(0, len(words) - len(words) % 2, 2)]

        wait_for(lambda: len(calls()) >= 5, timeout=30, what="five wallpaper commands")
        self.assertEqual(self.stop(proc), 0)
        expected = (order[1:] + order)[:5]
        self.assertEqual(calls()[:5], [[b"--fill", p] for p in expected])
        for base in (self.desk.tmp, os.getcwd(), folder):
            self.assertFalse(os.path.exists(os.path.join(base, "PWNED")))

    def test_gnome_gets_both_picture_keys(self):
        folder = self.pictures([("one #1.jpg", "red"), ("둘 2.jpg", "blue")])
        ini = harness.write_ini(os.path.join(self.desk.tmp, "m.ini"), [folder], interval=10)
        order = self.rotation_order(ini)
        self.desk.env.update({"XDG_CURRENT_DESKTOP": "GNOME", "GSETTINGS_BACKEND": "keyfile"})
        proc = self.start_murivo("--config", ini)
        keyfile = os.path.join(self.desk.env["XDG_CONFIG_HOME"], "glib-2.0", "settings", "keyfile")
        wait_for(lambda: "picture-uri-dark" in harness.read_text(keyfile),
                 timeout=20, what="the GNOME keyfile")
        self.assertEqual(self.stop(proc, signal.SIGINT), 0)
        get = lambda key: self.desk.run(["gsettings", "get", "org.gnome.desktop.background", key]).stdout.strip()
        uri = "file://" + urllib.parse.quote(order[1])
        self.assertEqual(get("picture-uri"), "'%s'" % uri)
        self.assertEqual(get("picture-uri-dark"), "'%s'" % uri)
        self.assertIn("%20", uri)  # the names have blanks, '#' and Hangul: all must be escaped
        self.assertFalse(set(" #\u3131") & set(uri[7:]))

    def test_signals_end_the_program_cleanly(self):
        folder = self.pictures([("a.jpg", "red")])
        ini = harness.write_ini(os.path.join(self.desk.tmp, "m.ini"), [folder], interval=9)
        for sig in (signal.SIGTERM, signal.SIGINT):
            proc, log = harness.spawn_logged(self.desk, [harness.MURIVO_BIN, "--config", ini],
                                             "murivo-%d.log" % sig, harness.TRAY_LOG_ENV)
            # Type 9 changes nothing at start. The frame adds its icon once Qt is up (no tray
            # here, so the add fails): from then on the program is running.
            wait_for(lambda: "murivo.tray: add icon 132 failed" in harness.read_text(log)
                     or proc.poll() is not None, timeout=20, what="the frame's icon add")
            self.assertIsNone(proc.poll(), harness.read_text(log))
            self.assertEqual(self.stop(proc, sig), 0)


if __name__ == "__main__":
    unittest.main()
