"""Checks the installer's own resources: its version information names Murivo and the package's
version, and its manifest is DPI-aware and names Windows 10 and 11 as the only systems.
Usage: setup_resources.py SETUP.EXE VERSION   (prints what is wrong, exits 1 then)"""

import sys

import pefile

WINDOWS_10 = "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}"
RT_MANIFEST = 24


def version_strings(pe):
    strings = {}
    for info in getattr(pe, "FileInfo", None) or []:
        for entry in info:
            if entry.Key == b"StringFileInfo":
                for table in entry.StringTable:
                    strings.update({k.decode(): v.decode() for k, v in table.entries.items()})
    return strings


def manifest(pe):
    for kind in getattr(pe, "DIRECTORY_ENTRY_RESOURCE", None) and pe.DIRECTORY_ENTRY_RESOURCE.entries or []:
        if kind.id == RT_MANIFEST:
            data = kind.directory.entries[0].directory.entries[0].data.struct
            return pe.get_data(data.OffsetToData, data.Size).decode("utf-8")
    return ""


def main(setup, version):
    pe = pefile.PE(setup)
    problems = []
    strings = version_strings(pe)
    for key, want in (("ProductName", "Murivo"), ("ProductVersion", version), ("FileVersion", version)):
        if strings.get(key) != want:
            problems.append("%s is %r, not %r" % (key, strings.get(key), want))
    text = manifest(pe)
    if "<dpiAware" not in text or ">true</dpiAware>" not in text:
        problems.append("the manifest is not DPI-aware")
    systems = text.count("<supportedOS")
    if WINDOWS_10 not in text or systems != 1:
        problems.append("the manifest names %d systems, Windows 10 %s" %
                        (systems, "among them" if WINDOWS_10 in text else "not among them"))
    for problem in problems:
        print("setup.exe: " + problem)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1], sys.argv[2]))
