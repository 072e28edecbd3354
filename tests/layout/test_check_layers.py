#!/usr/bin/env python3
"""The layer check against small source trees and file API replies made for each case."""

import json
import sys
import tempfile
import unittest
from pathlib import Path

# No bytecode cache left in the source tree.
sys.dont_write_bytecode = True
sys.path.insert(0, str(Path(__file__).resolve().parent))
import check_layers  # noqa: E402

LINK, ORDER = 0, 1  # backtrace nodes: target_link_libraries, add_dependencies

# core <- start <- app: app reaches core through start only. "tool" links core and is only
# ordered after app (add_dependencies).
TARGETS = {
    "core": (["src/core/Feed.cpp", "src/rotation/List.cpp"], []),
    "start": (["src/start/StartUp.cpp"], [("core", LINK)]),
    "app": (["src/app/Frame.cpp", "src/ui/Dialog.cpp"], [("start", LINK)]),
    "tool": (["src/main/main.cpp"], [("core", LINK), ("app", ORDER)]),
}
FILES = {
    "src/core/Feed.h": "#pragma once\n#include <vector>\n",
    "src/core/Feed.cpp": '#include "core/Feed.h"\n#include "rotation/List.h"\n',
    "src/rotation/List.h": "#pragma once\n",
    "src/rotation/List.cpp": '#include "rotation/List.h"\n',
    "src/start/StartUp.h": '#pragma once\n#include "core/Feed.h"\n',
    "src/start/StartUp.cpp": '#include "start/StartUp.h"\n',
    "src/app/Frame.h": "#pragma once\n",
    "src/app/Frame.cpp": '#include "app/Frame.h"\n#include "start/StartUp.h"\n',
    "src/ui/Dialog.cpp": '#include "app/Frame.h"\n#include "platform/IThing.h"\n',
    "src/platform/IThing.h": "#pragma once\n",
    "src/main/main.cpp": '#include "core/Feed.h"\n',
}

# Each case: the files changed with their new texts, and the messages expected.
CASES = [
    ("the tree as it is", {}, []),
    ("a header of a target linked through another", {"src/app/Frame.cpp": '#include "rotation/List.h"\n'},
     []),
    ("a header of a target above", {"src/core/Feed.cpp": '#include "app/Frame.h"\n'},
     ["src/core/Feed.cpp: includes src/app/Frame.h, of app, which core does not link"]),
    ("through an interface header",
     {"src/platform/IThing.h": '#include "app/Frame.h"\n',
      "src/start/StartUp.cpp": '#include "platform/IThing.h"\n'},
     ["src/platform/IThing.h: includes src/app/Frame.h, of app, which start does not link"]),
    ("through a header of its own target",
     {"src/core/Feed.h": '#include "start/StartUp.h"\n'},
     # Every target that reaches the header is told.
     ["src/core/Feed.h: includes src/start/StartUp.h, of start, which core does not link",
      "src/core/Feed.h: includes src/start/StartUp.h, of start, which tool does not link"]),
    ("a target only ordered after another", {"src/main/main.cpp": '#include "app/Frame.h"\n'},
     ["src/main/main.cpp: includes src/app/Frame.h, of app, which tool does not link"]),
    ("a file beside the including one", {"src/core/Feed.cpp": '#include "../app/Frame.h"\n'},
     ["src/core/Feed.cpp: includes src/app/Frame.h, of app, which core does not link"]),
]


def write_reply(build, targets):
    reply = build / ".cmake" / "api" / "v1" / "reply"
    reply.mkdir(parents=True)
    entries = []
    for name, (sources, links) in targets.items():
        target = {
            "name": name,
            "sources": [{"path": s} for s in sources],
            "dependencies": [{"id": dep + "::@1", "backtrace": node} for dep, node in links],
            "backtraceGraph": {"commands": ["target_link_libraries", "add_dependencies"],
                               "nodes": [{"file": 0, "command": LINK},
                                         {"file": 0, "command": ORDER}]},
        }
        (reply / ("target-%s.json" % name)).write_text(json.dumps(target))
        entries.append({"id": name + "::@1", "name": name, "jsonFile": "target-%s.json" % name})
    model = {"configurations": [{"targets": entries}]}
    (reply / "codemodel-v2-1.json").write_text(json.dumps(model))
    index = {"objects": [{"kind": "codemodel", "jsonFile": "codemodel-v2-1.json"}]}
    (reply / "index-1.json").write_text(json.dumps(index))


def write_tree(root, files):
    for path, text in files.items():
        (root / path).parent.mkdir(parents=True, exist_ok=True)
        (root / path).write_text(text)


class CheckLayers(unittest.TestCase):
    def problems(self, files, targets=TARGETS):
        with tempfile.TemporaryDirectory(prefix="murivo-layers-") as scratch:
            root = Path(scratch)
            write_tree(root / "source", files)
            write_reply(root / "build", targets)
            problems, _ = check_layers.find_problems(root / "source", root / "build")
            return problems

    def test_includes_against_links(self):
        for title, change, expected in CASES:
            with self.subTest(title):
                problems = self.problems(dict(FILES, **change))
                self.assertEqual(problems, expected)

    def test_a_folder_of_two_targets(self):
        targets = dict(TARGETS, start=(["src/start/StartUp.cpp", "src/core/Other.cpp"],
                                       [("core", LINK)]))
        files = dict(FILES, **{"src/core/Other.cpp": "\n"})
        self.assertEqual(self.problems(files, targets),
                         ["src/core: files of several targets (core, start)"])

    def test_a_build_without_the_reply_fails(self):
        with tempfile.TemporaryDirectory(prefix="murivo-layers-") as scratch:
            with self.assertRaises(SystemExit) as raised:
                check_layers.find_problems(Path(scratch), Path(scratch))
            self.assertIn("no file API reply", str(raised.exception))


if __name__ == "__main__":
    unittest.main()
