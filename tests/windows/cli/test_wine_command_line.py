"""murivo.exe's command line under Wine with Hangul in its paths, in a Korean session (ANSI code
page 949) and in a Western one (1252): --config names a settings file in a Hangul folder, --list
prints the Hangul picture paths, and a command that finds no program names that file. Runs in
the display-less session of scripts/test-windows.sh (WINEPREFIX)."""

import os
import shutil
import subprocess
import tempfile
import unittest

MURIVO_EXE = os.environ["MURIVO_EXE"]
NOT_RUNNING = 3


def windows_path(path):
    """The Unix path as the Windows program sees it (drive Z: is the root)."""
    return "Z:" + path.replace("/", "\\")


class HangulCommandLineTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.tmp = tempfile.mkdtemp(prefix="murivo-cli-")
        # The Korean locale, compiled into the test's own folder (the machine need not have it).
        cls.locales = os.path.join(cls.tmp, "locale")
        os.makedirs(cls.locales)
        subprocess.run(["localedef", "-i", "ko_KR", "-f", "UTF-8", os.path.join(cls.locales, "ko_KR.UTF-8")],
                       check=True, capture_output=True)
        cls.pictures = os.path.join(cls.tmp, "내 그림")
        os.makedirs(cls.pictures)
        cls.expected = []
        for name in ("바다.jpg", "산 풍경.bmp"):
            subprocess.run(["convert", "-size", "8x8", "xc:blue", os.path.join(cls.pictures, name)], check=True)
            cls.expected.append(windows_path(os.path.join(cls.pictures, name)))
        folder = os.path.join(cls.tmp, "내 프로그램 모음")
        os.makedirs(folder)
        cls.ini = os.path.join(folder, "다른 설정.ini")
        lines = ["[WallPaper]", "FOLDER CNT=1", "Folder 00=" + windows_path(cls.pictures), "Random=0",
                 "SetupOnStart=0"]
        with open(cls.ini, "wb") as f:  # as the program makes one: UTF-16LE with a byte order mark
            f.write(b"\xff\xfe" + ("\r\n".join(lines) + "\r\n").encode("utf-16-le"))
        cls.made = sorted(os.listdir(cls.tmp))

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.tmp)

    def murivo(self, locale, *args):
        env = dict(os.environ, LOCPATH=self.locales, LC_ALL=locale, LANG=locale)
        return subprocess.run(["wine", MURIVO_EXE] + list(args), env=env, stdin=subprocess.DEVNULL,
                              capture_output=True, timeout=60)

    def test_hangul_paths_on_the_command_line(self):
        for locale in ("ko_KR.UTF-8", "C.UTF-8"):  # code pages 949 and 1252
            with self.subTest(locale=locale):
                listed = self.murivo(locale, "--config", windows_path(self.ini), "--list")
                self.assertEqual(listed.returncode, 0, listed.stderr)
                # Redirected output is UTF-8, whatever the code page.
                lines = listed.stdout.decode("utf-8").replace("\r\n", "\n").splitlines()
                self.assertEqual(sorted(lines), sorted(self.expected))

                command = self.murivo(locale, "--config=" + windows_path(self.ini), "--pause")
                self.assertEqual(command.returncode, NOT_RUNNING, command.stderr)
                self.assertIn(windows_path(self.ini), command.stderr.decode("utf-8"))
        # Nothing was written beside the files the test made (a misread name makes another file).
        self.assertEqual(sorted(os.listdir(self.tmp)), self.made)


if __name__ == "__main__":
    unittest.main()
