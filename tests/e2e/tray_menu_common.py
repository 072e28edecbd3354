"""Pieces that the tray menu's end-to-end tests share: solid-colour pictures in rotation order, a
check that something does not happen within a bounded time, and a stand-in for the desktop's URL
handler."""

import os
import stat
import subprocess
import time

import harness

# The menu's rows: (label, command id); None for a separator.
ROWS = [("일시 정지", 32777), ("윈도우 바탕화면 배경 설정", 32775), None, ("다음 배경으로", 32781),
        ("이전 배경으로", 32780), ("윈도우 바탕화면 빠른 탐색", 32783), None,
        ("프로그램 업데이트 확인", 32776), ("종료", 57665)]
RESUME = "중지해제"
UPDATE_ADDRESS = "http://murivo.example.com/search/%EB%B0%B0%EA%B2%BD"
COLOURS = {"red": (255, 0, 0), "lime": (0, 255, 0), "blue": (0, 0, 255)}


def stays(value, expected, seconds, interval=0.1):
    """Polls value() for `seconds`; returns the first different value seen, or None."""
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        seen = value()
        if seen != expected:
            return seen
        time.sleep(interval)
    return None


def colour_pictures(desk, names=("red", "lime", "blue")):
    folder = os.path.join(desk.tmp, "pics")
    os.makedirs(folder, exist_ok=True)
    for name in names:
        harness.make_picture(os.path.join(folder, name + ".jpg"), name)
    return folder


def rotation_order(desk, ini):
    """The pictures' paths in the order the program walks them."""
    out = subprocess.run([harness.MURIVO_BIN, "--config", ini, "--list"], env=desk.env,
                         capture_output=True, check=True, text=True).stdout
    return out.splitlines()


def colour_name(path):
    return os.path.basename(path).split(".")[0]


def fake_url_handler(desk):
    """Puts an xdg-open first on PATH that records each call as one line, "<count> <arguments>";
    returns the record's path."""
    bin_dir = os.path.join(desk.tmp, "bin")
    os.makedirs(bin_dir, exist_ok=True)
    record = os.path.join(desk.tmp, "opened")
    script = os.path.join(bin_dir, "xdg-open")
    with open(script, "w") as f:
        # The number of arguments, then the arguments: the address must come as one.
        f.write('#!/bin/sh\nprintf "%%s %%s\\n" "$#" "$*" >> "%s"\n' % record)
    os.chmod(script, os.stat(script).st_mode | stat.S_IXUSR | stat.S_IXGRP | stat.S_IXOTH)
    desk.env["PATH"] = bin_dir + os.pathsep + desk.env.get("PATH", "")
    desk.env.pop("BROWSER", None)
    desk.env.pop("DEFAULT_BROWSER", None)
    return record


def lines(path):
    return harness.read_text(path).splitlines()
