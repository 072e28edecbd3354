#!/usr/bin/env python3
"""Holds every source file's includes to its target's link lines, and every folder of src/ to
one target.

Reads the targets, their sources and their link dependencies from CMake's file API in the build
folder (the query is written at configure time). A file of src/ belongs to the target that
compiles it, a header to the target of the .cpp beside it or else of its folder's .cpp files; a
header-only folder (the neutral interfaces) belongs to no target and is followed through. Each
translation unit may then reach, through its quoted includes, only files of its own target or of
a target it links, directly or through another. The folders of src/ outside platform/<os>/ each
build into one target.

Usage: check_layers.py SOURCE_DIR BUILD_DIR
"""

import json
import os
import re
import sys
from pathlib import Path

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.MULTILINE)
# The folders whose files are listed by the layer each builds into.
SYSTEM_FOLDERS = ("src/platform/linux", "src/platform/windows")
# Include search folders below the source folder, in the compilers' order after the file's own.
SEARCH_FOLDERS = ("src", "tests/support")


def read_json(path):
    with open(path, encoding="utf-8") as f:
        return json.load(f)


def load_targets(build):
    """Each target of the build as (name, sources relative to the source folder, the names of
    the targets it links)."""
    reply = build / ".cmake" / "api" / "v1" / "reply"
    indexes = sorted(reply.glob("index-*.json"))
    if not indexes:
        raise SystemExit("check_layers: no file API reply in %s: configure the build again "
                         "(scripts/build.sh asks for it before the first)" % reply)
    index = read_json(indexes[-1])
    model_file = next(o["jsonFile"] for o in index["objects"] if o["kind"] == "codemodel")
    model = read_json(reply / model_file)
    entries = model["configurations"][0]["targets"]
    names = {t["id"]: t["name"] for t in entries}
    targets = {}
    for entry in entries:
        target = read_json(reply / entry["jsonFile"])
        graph = target.get("backtraceGraph", {"commands": [], "nodes": []})
        links = set()
        for dep in target.get("dependencies", []):
            # add_dependencies orders a build; only a link gives a target another's code.
            if command_of(graph, dep.get("backtrace")) == "add_dependencies":
                continue
            links.add(names[dep["id"]])
        sources = [s["path"] for s in target.get("sources", []) if not s.get("isGenerated")]
        targets[target["name"]] = (sources, links)
    return targets


def command_of(graph, node):
    if node is None:
        return None
    command = graph["nodes"][node].get("command")
    return None if command is None else graph["commands"][command]


def closure(targets, name):
    seen, todo = {name}, [name]
    while todo:
        for dep in targets.get(todo.pop(), ((), ()))[1]:
            if dep not in seen:
                seen.add(dep)
                todo.append(dep)
    return seen


def owners_of_units(targets):
    """Each compiled file of the source folder with the targets that compile it."""
    owners = {}
    for name, (sources, _) in targets.items():
        for source in sources:
            if source.endswith(".cpp") and not Path(source).is_absolute():
                owners.setdefault(source, set()).add(name)
    return owners


def folder_owners(owners):
    folders = {}
    for source, names in owners.items():
        folders.setdefault(str(Path(source).parent), set()).update(names)
    return folders


def owner_of_header(header, owners, folders):
    sibling = str(Path(header).with_suffix(".cpp"))
    if sibling in owners:
        return owners[sibling]
    folder = str(Path(header).parent)
    if folder in SYSTEM_FOLDERS:
        return None
    return folders.get(folder)


def includes_of(source_dir, path, cache):
    """The project files a file includes, relative to the source folder."""
    if path in cache:
        return cache[path]
    found = []
    try:
        text = (source_dir / path).read_text(encoding="utf-8", errors="replace")
    except OSError:
        text = ""
    for name in INCLUDE.findall(text):
        for base in (Path(path).parent,) + tuple(Path(f) for f in SEARCH_FOLDERS):
            candidate = base / name
            if (source_dir / candidate).is_file():
                found.append(os.path.normpath(candidate))
                break
    cache[path] = found
    return found


def check_unit(source_dir, unit, target, allowed, owners, folders, cache):
    problems = []
    seen, todo = {unit}, [unit]
    while todo:
        path = todo.pop()
        for included in includes_of(source_dir, path, cache):
            if included in seen:
                continue
            seen.add(included)
            todo.append(included)
            if included.endswith(".cpp"):
                owner = owners.get(included)
            else:
                owner = owner_of_header(included, owners, folders)
            if owner and not owner & allowed:
                problems.append("%s: includes %s, of %s, which %s does not link"
                                % (path, included, ", ".join(sorted(owner)), target))
    return problems


def check_folders(folders):
    problems = []
    for folder, names in sorted(folders.items()):
        if folder.startswith("src/") and folder not in SYSTEM_FOLDERS and len(names) > 1:
            problems.append("%s: files of several targets (%s)" % (folder, ", ".join(sorted(names))))
    return problems


def find_problems(source_dir, build):
    """The includes against the links and the folders against one target each, as messages;
    raises SystemExit when the build folder has no file API reply or no source of the project."""
    targets = load_targets(build)
    owners = owners_of_units(targets)
    folders = folder_owners(owners)
    problems = check_folders(folders)
    cache = {}
    units = 0
    for name, (sources, _) in sorted(targets.items()):
        allowed = closure(targets, name)
        for source in sources:
            if source.endswith(".cpp") and not Path(source).is_absolute():
                units += 1
                problems += check_unit(source_dir, source, name, allowed, owners, folders, cache)
    if units == 0:
        raise SystemExit("check_layers: the file API lists no source of this project")
    return sorted(set(problems)), units


def main():
    if len(sys.argv) != 3:
        raise SystemExit(__doc__)
    problems, units = find_problems(Path(sys.argv[1]).resolve(), Path(sys.argv[2]).resolve())
    for problem in problems:
        print(problem)
    if problems:
        return 1
    print("check_layers: %d translation units, every include within its target's links" % units)
    return 0


if __name__ == "__main__":
    sys.exit(main())
