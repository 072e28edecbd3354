"""The real binary against settings paths and picture folders that are not what they seem: it
reads the defaults, skips what is no regular file or claims more than the screen needs, names
each such picture once, keeps rotating and still ends on SIGTERM."""

import os
import subprocess
import sys
import unittest

sys.path.insert(0, os.path.dirname(__file__))
import harness  # noqa: E402
import hostile_pictures  # noqa: E402
from harness import wait_for  # noqa: E402


def near(rgb, expected, tolerance=8):
    return all(abs(a - b) <= tolerance for a, b in zip(rgb, expected))


def log_text(path):
    with open(path, "rb") as f:
        return f.read().decode("utf-8", "replace")


def peak_rss_mib(pid):
    with open("/proc/%d/status" % pid) as f:
        for line in f:
            if line.startswith("VmHWM:"):
                return int(line.split()[1]) / 1024
    raise AssertionError("no VmHWM for %d" % pid)


class HostileInputTest(harness.DesktopTestCase):
    def test_settings_path_that_is_no_regular_file_reads_as_defaults(self):
        fifo = os.path.join(self.desk.tmp, "fifo.ini")
        os.mkfifo(fifo)
        folder = os.path.join(self.desk.tmp, "folder.ini")
        os.mkdir(folder)
        for name, path in (("fifo", fifo), ("folder", folder)):
            with self.subTest(name):
                proc, log = harness.spawn_logged(self.desk, [harness.MURIVO_BIN, "--config", path],
                                                 name + ".log")
                line = path + " is not a regular file; using the defaults"
                wait_for(lambda: line in log_text(log), timeout=20, what="the report on stderr")
                self.assertIsNone(proc.poll(), log_text(log))
                self.assertEqual(self.stop(proc), 0)
        self.assertTrue(os.path.isdir(folder))

    def test_picture_that_turns_into_a_pipe_is_skipped(self):
        folder = os.path.join(self.desk.tmp, "pics")
        os.makedirs(folder)
        red = harness.make_picture(os.path.join(folder, "red.jpg"), "red", "1280x800")
        lime = harness.make_picture(os.path.join(folder, "lime.jpg"), "lime", "1280x800")
        ini = harness.write_ini(os.path.join(self.desk.tmp, "m.ini"), [folder], interval=11,
                                platform={"Wallpaper": "x11"})
        proc, log = harness.spawn_logged(self.desk, [harness.MURIVO_BIN, "--config", ini],
                                         "murivo.log")
        shown = lambda colour: near(self.desk.pixel(640, 400), colour)  # noqa: E731
        wait_for(lambda: shown((255, 0, 0)) or shown((0, 255, 0)), timeout=20,
                 what="a first picture on the root window")
        # Both pictures become pipes that nobody writes: an open that blocks would freeze the
        # program for good.
        for path in (red, lime):
            os.remove(path)
            os.mkfifo(path)
        wait_for(lambda: red + ": not a regular file" in log_text(log)
                 and lime + ": not a regular file" in log_text(log), timeout=20,
                 what="both pipes skipped")
        # The rotation goes on with what is a picture again.
        os.remove(lime)
        harness.make_picture(lime, "blue", "1280x800")
        wait_for(lambda: shown((0, 0, 255)), timeout=20,
                 what="the next real picture shown")
        self.assertIsNone(proc.poll())
        self.assertEqual(self.stop(proc), 0)

    def test_pictures_that_claim_too_much_are_named_once_and_skipped(self):
        folder = os.path.join(self.desk.tmp, "pics")
        os.makedirs(folder)
        at = lambda name: os.path.join(folder, name)  # noqa: E731
        red = harness.make_picture(at("red.jpg"), "red", "1280x800")
        cmyk = at("cmyk.jpg")
        subprocess.run(["convert", "-size", "640x400", "xc:lime", "-colorspace", "CMYK", cmyk],
                       check=True)
        cut = hostile_pictures.truncated_jpeg(at("cut.jpg"), "1280x800")
        refused = {
            hostile_pictures.progressive_claiming(at("huge.jpg"), 40000, 40000): "40000x40000",
            hostile_pictures.progressive_claiming(at("larger.jpg"), 65500, 65500): "65500x65500",
            hostile_pictures.scan_bomb(at("scans.jpg"), 100000): "more than 1000 scans",
            hostile_pictures.rle8_bmp_claiming(at("runs.bmp"), 16384): "16384x16384",
        }
        ini = harness.write_ini(os.path.join(self.desk.tmp, "m.ini"), [folder], interval=11,
                                platform={"Wallpaper": "x11"})
        proc, log = harness.spawn_logged(self.desk, [harness.MURIVO_BIN, "--config", ini],
                                         "murivo.log")
        lines = lambda: log_text(log).splitlines()  # noqa: E731
        said = lambda path: [line for line in lines() if path + ":" in line]  # noqa: E731
        wait_for(lambda: all(said(path) for path in list(refused) + [cut]), timeout=60,
                 what="a line for each picture that cannot be shown whole")
        for path, reason in refused.items():
            self.assertIn(reason, said(path)[0])
            self.assertTrue(said(path)[0].endswith("; skipped"), said(path)[0])
        self.assertIn("the file ends early; shown as far as it goes", said(cut)[0])
        # The rotation goes on through the rest, the CMYK picture in its colour, for two rounds.
        shown = lambda colour: near(self.desk.pixel(640, 400), colour, 24)  # noqa: E731
        for _ in range(2):
            wait_for(lambda: shown((255, 0, 0)), timeout=30, what="the red picture")
            wait_for(lambda: shown((0, 255, 0)), timeout=30, what="the CMYK picture in lime")
        for path in list(refused) + [cut]:
            self.assertEqual(len(said(path)), 1, log_text(log))
        self.assertLess(peak_rss_mib(proc.pid), 300)
        self.assertIsNone(proc.poll())
        self.assertEqual(self.stop(proc), 0)


if __name__ == "__main__":
    unittest.main()
