"""Fails when a tagged paragraph's tag runs into its text in a rendered manual page.

Usage: check_man_tags.py SOURCE RENDERED

The tags are read from the source (the line after each .TP); in the rendering (man -l, plain
text) the line that starts with a tag must go on with a blank, a punctuation mark or nothing,
never with a letter or digit of the description glued to it ("--list시작할")."""

import re
import sys


# Where man puts a tagged paragraph's tag: the section's indent, or further in a nested list.
TAG_INDENT = " " * 7


def tags(source):
    lines = source.splitlines()
    for before, line in zip(lines, lines[1:]):
        if before.strip() != ".TP":
            continue
        text = re.sub(r"^\.[A-Z]+\s+", "", line) if line.startswith(".") else line
        text = text.replace("\\-", "-")
        text = re.sub(r"\\f[A-Z]", "", text)
        quoted = re.match(r'"([^"]*)"', text)
        yield quoted.group(1) if quoted else text.split()[0]


def main(source_path, rendered_path):
    with open(source_path, encoding="utf-8") as f:
        source = f.read()
    with open(rendered_path, encoding="utf-8") as f:
        rendered = f.read().splitlines()
    problems = []
    # The tags come in the source's order.
    at = 0
    for tag in tags(source):
        start = at
        while at < len(rendered) and not (rendered[at].startswith(TAG_INDENT) and
                                           rendered[at].lstrip().startswith(tag)):
            at += 1
        if at == len(rendered):
            problems.append("tag %r not found in the rendering" % tag)
            at = start
            continue
        rest = rendered[at].lstrip()[len(tag):]
        if rest and rest[0].isalnum():
            problems.append("tag %r runs into its text: %s" % (tag, rendered[at].strip()))
        at += 1
    for problem in problems:
        print("%s: %s" % (source_path, problem), file=sys.stderr)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(*sys.argv[1:]))
