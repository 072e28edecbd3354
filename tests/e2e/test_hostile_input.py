"""The real binary against settings paths and picture folders that are not what they seem: it
reads the defaults, skips what is no regular file, keeps rotating and still ends on SIGTERM."""

import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(__file__))
import harness  # noqa: E402
from harness import wait_for  # noqa: E402


def near(rgb, expected, tolerance=8):
    return all(abs(a - b) <= tolerance for a, b in zip(rgb, expected))


def log_text(path):
    with open(path, "rb") as f:
        return f.read().decode("utf-8", "replace")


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


if __name__ == "__main__":
    unittest.main()
