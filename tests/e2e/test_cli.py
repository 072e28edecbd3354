"""The command line of the real binary: the switches that end without a window."""

import os
import pwd
import shutil
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(__file__))
import harness  # noqa: E402


def run(args, env=None, cwd=None):
    return subprocess.run([harness.MURIVO_BIN] + args, env=env, cwd=cwd, capture_output=True, timeout=60)


class CommandLineTest(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.TemporaryDirectory(prefix="murivo-cli-")
        self.addCleanup(self.tmp.cleanup)
        self.root = self.tmp.name
        self.env = dict(os.environ, HOME=self.root, XDG_CONFIG_HOME=os.path.join(self.root, "cfg"),
                        XDG_DATA_HOME=os.path.join(self.root, "data"))
        self.env.pop("DISPLAY", None)
        self.env.pop("WAYLAND_DISPLAY", None)

    def test_unknown_option_is_a_usage_error(self):
        result = run(["--no-such-option"], self.env)
        self.assertEqual(result.returncode, 2)
        self.assertIn(b"--no-such-option", result.stderr)

    def locale_env(self, **variables):
        env = {k: v for k, v in self.env.items() if k not in ("LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG")}
        env.update(variables)
        return env

    def test_help_and_version_need_no_display(self):
        self.assertIn(b"--config FILE", run(["--help"], self.locale_env(LANG="en_US.UTF-8")).stdout)
        version = run(["-VERSION"], self.env)
        self.assertEqual(version.returncode, 0)
        self.assertRegex(version.stdout.decode(), r"^murivo \d+\.\d+\.\d+\n$")

    def test_help_speaks_the_language_the_program_shows(self):
        korean, english = "사용법: murivo [옵션]", "Usage: murivo [options]"
        cases = [
            ({}, korean),
            ({"LANG": "C"}, korean),
            ({"LANG": "C.UTF-8", "LANGUAGE": "en"}, korean),
            ({"LANG": "ko_KR.UTF-8"}, korean),
            ({"LANG": "de_DE.UTF-8"}, english),
            ({"LANG": "de_DE.UTF-8", "LANGUAGE": "de:ko"}, korean),
            ({"LANG": "en_US.UTF-8", "LANGUAGE": "ko:en"}, korean),
            ({"LC_ALL": "fr_FR.UTF-8", "LANG": "ko_KR.UTF-8"}, english),
        ]
        for variables, first_line in cases:
            with self.subTest(**variables):
                result = run(["--help"], self.locale_env(**variables))
                self.assertEqual(result.returncode, 0)
                self.assertEqual(result.stdout.decode().splitlines()[0], first_line)

    def test_no_display_prints_the_start_up_failure(self):
        cases = [({}, "neither DISPLAY nor WAYLAND_DISPLAY"),
                 ({"DISPLAY": ":987"}, "X display :987"),
                 ({"WAYLAND_DISPLAY": "wayland-987", "XDG_RUNTIME_DIR": self.root}, "Wayland display wayland-987")]
        for extra, reason in cases:
            result = run([], dict(self.env, **extra))
            self.assertEqual(result.returncode, 1, extra)
            stderr = result.stderr.decode("utf-8")
            self.assertIn("OLE를 초기화할 수 없습니다. OLE 라이브러리 버전이 올바른지 확인하십시오.", stderr)
            self.assertIn(reason, stderr)

    def test_list_prints_what_find_prints(self):
        pics = os.path.join(self.root, "pics")
        names = ["a.jpg", "B.BMP", "c.jpeg", "d.txt", "sub/e.jpg", "sub/deeper/f.Jpg",
                 "x.jpg/inside.bmp", "$(touch PWNED).jpg", "caf\udce9.jpg"]
        for name in names:
            path = os.path.join(pics, name)
            os.makedirs(os.path.dirname(path), exist_ok=True)
            open(os.fsencode(path), "wb").close()
        ini = harness.write_ini(os.path.join(self.root, "m.ini"), [pics], random=0)
        result = run(["--config", ini, "--list"], self.env, cwd=self.root)
        self.assertEqual(result.returncode, 0, result.stderr)
        found = subprocess.run(["find", pics, "-type", "f", "(", "-iname", "*.jpg", "-o", "-iname", "*.bmp", ")"],
                               capture_output=True).stdout
        self.assertEqual(result.stdout, found)
        self.assertEqual(len(result.stdout.splitlines()), 7)
        self.assertFalse(os.path.exists(os.path.join(self.root, "PWNED")))

    def test_the_core_log_follows_qt_logging_rules(self):
        # A folder given as the settings file reads as the defaults, with a warning in
        # murivo.settings that the same rules as the Qt side's silence or keep.
        ini = os.path.join(self.root, "folder.ini")
        os.mkdir(ini)
        line = "murivo.settings: settings file %s is not a regular file; using the defaults\n" % ini
        cases = [
            (None, True),
            ("murivo.*=false", False),
            ("murivo.settings.warning=false", False),
            ("murivo.settings.debug=false", True),
            ("murivo.list=false;murivo.settings*=false", False),
            ("*=false\nmurivo.settings=true", True),
            ("[Other]\nmurivo.settings=false", True),
            ("murivo.sett*gs=false", True),
        ]
        for rules, shown in cases:
            with self.subTest(rules=rules):
                env = dict(self.env)
                env.pop("QT_LOGGING_RULES", None)
                if rules is not None:
                    env["QT_LOGGING_RULES"] = rules
                result = run(["--config", ini, "--list"], env)
                self.assertEqual(result.returncode, 0, result.stderr)
                self.assertEqual(result.stderr.decode(), line if shown else "")

    def test_list_takes_the_extensions_the_settings_name(self):
        pics = os.path.join(self.root, "pics")
        os.makedirs(pics)
        for name in ["a.jpg", "B.BMP", "c.JPEG", "d.png", "e.WebP", "f.gif"]:
            open(os.path.join(pics, name), "wb").close()
        cases = [
            (None, ["B.BMP", "a.jpg"]),
            ("jpg jpeg png webp", ["a.jpg", "c.JPEG", "d.png", "e.WebP"]),
            (".GIF, .png", ["d.png", "f.gif"]),
            ("* ..", ["B.BMP", "a.jpg"]),  # no extension named: the usual ones
        ]
        for extensions, expected in cases:
            with self.subTest(extensions=extensions):
                platform = {"Extensions": extensions} if extensions is not None else None
                ini = harness.write_ini(os.path.join(self.root, "m.ini"), [pics], platform=platform)
                result = run(["--config", ini, "--list"], self.env)
                self.assertEqual(result.returncode, 0, result.stderr)
                listed = sorted(os.path.basename(l) for l in result.stdout.decode().splitlines())
                self.assertEqual(listed, sorted(expected))

    @unittest.skipUnless(os.geteuid() == 0 and shutil.which("setpriv"), "needs root to act as another user")
    def test_unreadable_folders_add_nothing(self):
        # Root reads every folder, so the scan runs as nobody over a tree that nobody may read
        # only in part.
        os.chmod(self.root, 0o755)
        pics = os.path.join(self.root, "pics")
        for name in ("ok.jpg", "locked/hidden.jpg", "sub/also.bmp"):
            path = os.path.join(pics, name)
            os.makedirs(os.path.dirname(path), exist_ok=True)
            open(path, "wb").close()
        os.chmod(os.path.join(pics, "locked"), 0o700)
        ini = harness.write_ini(os.path.join(self.root, "m.ini"), [pics], random=0)
        nobody = pwd.getpwnam("nobody")
        result = subprocess.run(["setpriv", "--reuid=%d" % nobody.pw_uid, "--regid=%d" % nobody.pw_gid,
                                 "--clear-groups", harness.MURIVO_BIN, "--config", ini, "--list"],
                                env=self.env, capture_output=True, timeout=60)
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(sorted(result.stdout.splitlines()),
                         sorted(os.fsencode(os.path.join(pics, n)) for n in ("ok.jpg", "sub/also.bmp")))

    def test_list_shuffles_when_the_settings_say_so(self):
        pics = os.path.join(self.root, "pics")
        os.makedirs(pics)
        for i in range(40):
            open(os.path.join(pics, "%02d.jpg" % i), "wb").close()
        plain = run(["--config", harness.write_ini(os.path.join(self.root, "a.ini"), [pics], random=0), "--list"],
                    self.env).stdout.splitlines()
        mixed = run(["--config", harness.write_ini(os.path.join(self.root, "b.ini"), [pics], random=1), "--list"],
                    self.env).stdout.splitlines()
        self.assertEqual(sorted(plain), sorted(mixed))
        self.assertNotEqual(plain, mixed)

    def test_register_writes_a_desktop_entry_that_starts_this_program(self):
        result = run(["--register"], self.env)
        self.assertEqual(result.returncode, 0, result.stderr)
        entry = os.path.join(self.root, "data", "applications", "net.murivo.Murivo.desktop")
        with open(entry, encoding="utf-8") as f:
            text = f.read()
        self.assertIn("\nName=Murivo\n", text)
        exec_line = [l for l in text.splitlines() if l.startswith("Exec=")][0]
        self.assertEqual(exec_line, 'Exec="%s"' % os.path.realpath(harness.MURIVO_BIN))
        self.assertEqual(run(["-UnRegServer"], self.env).returncode, 0)
        self.assertFalse(os.path.exists(entry))
        self.assertEqual(run(["--unregister"], self.env).returncode, 0)  # a missing entry is no error


if __name__ == "__main__":
    unittest.main()
