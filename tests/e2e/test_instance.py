"""One Murivo per settings file, reached from outside: the real binary under Xvfb with tint2 and no
session bus. A second start hands over to the first one, the commands act as the tray menu's
items do, two starts at the same moment give one program, and a killed program does not block
the next start."""

import glob
import os
import signal
import socket
import subprocess
import unittest

import harness
import tray_menu_common as common
from harness import wait_for

SETTINGS_TITLE = "윈도우 배경 화면 자동 변경 (Ver 0.1)"
NAVI_TITLE = "윈도우 배경 탐색"
NOT_RUNNING = 3


class OneProgramPerSettingsFile(harness.DesktopTestCase):
    def setUp(self):
        super().setUp()
        harness.start_tint2(self.desk)
        self.folder = common.colour_pictures(self.desk)

    def ini(self, name="murivo.ini", interval=11):
        return harness.write_ini(os.path.join(self.desk.tmp, name), [self.folder], interval=interval)

    def spawn(self, ini, name="murivo.log"):
        proc, _ = harness.spawn_logged(self.desk, [harness.MURIVO_BIN, "--config", ini], name)
        return proc

    def murivo(self, ini, *args):
        return self.desk.run([harness.MURIVO_BIN, "--config", ini] + list(args), timeout=60)

    def icons(self):
        return harness.embedded_icons(self.desk, "tint2")

    def windows_named(self, title):
        out = self.desk.run(["xdotool", "search", "--onlyvisible", "--name", "^%s$" % title.replace(
            "(", "\\(").replace(")", "\\)").replace(".", "\\.")]).stdout
        return out.split()

    def colour(self):
        rgb = self.desk.pixel(1200, 100)
        for name, expected in common.COLOURS.items():
            if all(abs(a - b) <= 8 for a, b in zip(rgb, expected)):
                return name
        return None

    def test_commands_do_what_the_menu_items_do(self):
        ini = self.ini(interval=11)
        order = [common.colour_name(p) for p in common.rotation_order(self.desk, ini)]
        following = lambda name, step=1: order[(order.index(name) + step) % len(order)]
        proc = self.spawn(ini)
        wait_for(self.icons, what="the icon inside tint2")
        wait_for(self.colour, timeout=20, what="the first tick's picture")

        self.assertEqual(self.murivo(ini, "--pause").returncode, 0)
        paused = self.colour()
        self.assertIsNone(common.stays(self.colour, paused, 3.0), "a tick came after --pause")
        for verb, expected in (("--next", following(paused)), ("-PREVIOUS", paused)):
            result = self.murivo(ini, verb)
            self.assertEqual((result.returncode, result.stderr), (0, ""), verb)
            wait_for(lambda: self.colour() == expected, timeout=5, what="the picture after " + verb)
        self.assertIsNone(common.stays(self.colour, paused, 2.0), "next/previous resumed the rotation")
        # The same command again resumes, as the menu's toggle does.
        self.assertEqual(self.murivo(ini, "--pause").returncode, 0)
        wait_for(lambda: self.colour() != paused, timeout=5, what="a tick after the resume")

        self.assertEqual(self.murivo(ini, "--navigate").returncode, 0)
        wait_for(lambda: self.windows_named(NAVI_TITLE), what="the navigation window")
        shown = self.colour()
        self.assertIsNone(common.stays(self.colour, shown, 3.0), "a tick came after --navigate")

        # The settings dialog opens once; a second request brings the same one forward.
        self.assertEqual(self.murivo(ini, "--settings").returncode, 0)
        dialog = wait_for(lambda: self.windows_named(SETTINGS_TITLE), what="the settings dialog")
        self.assertEqual(self.murivo(ini, "--settings").returncode, 0)
        self.assertIsNone(common.stays(lambda: self.windows_named(SETTINGS_TITLE), dialog, 1.0))

        # Quit ends the program even with the modal dialog open.
        self.assertEqual(self.murivo(ini, "--quit").returncode, 0)
        self.assertEqual(proc.wait(timeout=10), 0)
        self.assertEqual(harness.app_windows(self.desk), [])
        result = self.murivo(ini, "--next")
        self.assertEqual(result.returncode, NOT_RUNNING)
        self.assertIn("no Murivo is running", result.stderr)

    def test_a_second_start_opens_the_first_ones_settings(self):
        ini = self.ini(interval=9)
        first = self.spawn(ini)
        wait_for(self.icons, what="the icon inside tint2")
        second = self.murivo(ini)
        self.assertEqual((second.returncode, second.stderr), (0, ""))
        dialog = wait_for(lambda: self.windows_named(SETTINGS_TITLE), what="the settings dialog")
        # Again, with the dialog open: the same dialog, still one icon, one program.
        self.assertEqual(self.murivo(ini).returncode, 0)
        self.assertIsNone(common.stays(lambda: self.windows_named(SETTINGS_TITLE), dialog, 1.0))
        self.assertEqual(len(self.icons()), 1)
        self.assertIsNone(first.poll())
        self.assertEqual(self.stop(first), 0)

    def test_two_starts_at_the_same_moment_give_one_program(self):
        ini = self.ini(interval=9)
        for round_ in range(3):
            procs = [self.spawn(ini, "race%d-%d.log" % (round_, i)) for i in range(2)]
            # One of them hands over to the other and ends with status 0.
            ended = wait_for(lambda: [p for p in procs if p.poll() is not None], what="one start to end")
            self.assertEqual(len(ended), 1, "round %d" % round_)
            self.assertEqual(ended[0].returncode, 0)
            running = [p for p in procs if p is not ended[0]][0]
            wait_for(lambda: self.windows_named(SETTINGS_TITLE), what="the handed-over settings dialog")
            wait_for(lambda: len(self.icons()) == 1, what="the one icon")
            self.assertIsNone(common.stays(lambda: len(self.icons()), 1, 1.0))
            self.assertEqual(self.murivo(ini, "--quit").returncode, 0)
            self.assertEqual(running.wait(timeout=10), 0)
            wait_for(lambda: not self.icons(), what="the icon to go")

    def test_a_killed_program_does_not_block_the_next_start(self):
        ini = self.ini(interval=9)
        proc = self.spawn(ini)
        wait_for(self.icons, what="the icon inside tint2")
        sockets = glob.glob(os.path.join(self.desk.tmp, "murivo", "*.socket"))
        self.assertEqual(len(sockets), 1)
        proc.send_signal(signal.SIGKILL)
        proc.wait(timeout=10)
        wait_for(lambda: not self.icons(), what="the killed program's icon to go")
        self.assertTrue(os.path.exists(sockets[0]), "the killed program's socket stays behind")

        result = self.murivo(ini, "--next")
        self.assertEqual(result.returncode, NOT_RUNNING)
        self.assertIn("no Murivo is running", result.stderr)
        again = self.spawn(ini, "again.log")
        wait_for(self.icons, what="the new program's icon")
        self.assertEqual(self.murivo(ini, "--next").returncode, 0)
        wait_for(self.colour, timeout=5, what="the picture of --next")
        self.assertEqual(self.murivo(ini, "--quit").returncode, 0)
        self.assertEqual(again.wait(timeout=10), 0)
        # A program that ends by itself takes its socket with it.
        self.assertEqual(glob.glob(os.path.join(self.desk.tmp, "murivo", "*.socket")), [])

    def test_a_stopped_program_holds_no_start_for_ever(self):
        ini = self.ini(interval=9)
        proc = self.spawn(ini)
        wait_for(self.icons, what="the icon inside tint2")
        [path] = glob.glob(os.path.join(self.desk.tmp, "murivo", "*.socket"))
        proc.send_signal(signal.SIGSTOP)
        callers = []
        try:
            # Callers fill the backlog of the stopped program.
            while True:
                caller = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
                caller.setblocking(False)
                try:
                    caller.connect(path)
                except BlockingIOError:
                    caller.close()
                    break
                callers.append(caller)
            # A plain start waits to hand over; SIGTERM, held during the start, still ends it.
            start, _ = harness.spawn_logged(self.desk, [harness.MURIVO_BIN, "--config", ini], "held.log")
            wait_for(lambda: self.has_open(start.pid, ".lock"), what="the start to wait for the program")
            start.send_signal(signal.SIGTERM)
            self.assertEqual(start.wait(timeout=5), -signal.SIGTERM)
            # A command gives up by itself, and says why.
            result = self.murivo(ini, "--next")
            self.assertEqual(result.returncode, 1)
            self.assertIn("takes no connection", result.stderr)
        finally:
            for caller in callers:
                caller.close()
            proc.send_signal(signal.SIGCONT)
        self.assertEqual(self.murivo(ini, "--quit").returncode, 0)
        self.assertEqual(proc.wait(timeout=10), 0)

    @staticmethod
    def has_open(pid, suffix):
        folder = "/proc/%d/fd" % pid
        try:
            return any(os.readlink(os.path.join(folder, fd)).endswith(suffix) for fd in os.listdir(folder))
        except OSError:
            return False

    def test_another_settings_file_is_a_program_of_its_own(self):
        first_ini, second_ini = self.ini("one.ini", interval=9), self.ini("two.ini", interval=9)
        first = self.spawn(first_ini, "one.log")
        wait_for(lambda: len(self.icons()) == 1, what="the first icon")
        second = self.spawn(second_ini, "two.log")
        wait_for(lambda: len(self.icons()) == 2, what="the second program's icon")
        self.assertEqual(self.murivo(second_ini, "--quit").returncode, 0)
        self.assertEqual(second.wait(timeout=10), 0)
        self.assertIsNone(first.poll())
        self.assertEqual(self.murivo(first_ini, "--quit").returncode, 0)
        self.assertEqual(first.wait(timeout=10), 0)


class CommandsWithoutAProgram(unittest.TestCase):
    def test_each_command_says_that_none_runs(self):
        with harness.tempfile.TemporaryDirectory(prefix="murivo-verbs-") as tmp:
            env = dict(os.environ, XDG_RUNTIME_DIR=tmp, HOME=tmp, XDG_CONFIG_HOME=tmp)
            env.pop("DISPLAY", None)
            for verb in ("--next", "--previous", "--pause", "--settings", "--navigate", "--quit"):
                result = subprocess.run([harness.MURIVO_BIN, verb], env=env, capture_output=True,
                                        text=True, timeout=30)
                self.assertEqual(result.returncode, NOT_RUNNING, verb)
                self.assertIn(verb + ": no Murivo is running with the settings file", result.stderr)
            two = subprocess.run([harness.MURIVO_BIN, "--next", "--quit"], env=env, capture_output=True,
                                 timeout=30)
            self.assertEqual(two.returncode, 2)


if __name__ == "__main__":
    unittest.main()
