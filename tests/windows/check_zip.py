#!/usr/bin/env python3
"""Checks the zip that cpack -G ZIP makes in a windows build folder: it holds
portalix.exe, DOOM2.CMD, the program it starts (portalix-doom2.exe) and
README.txt side by side, with no folder around them, and the starter and
the players' README have CR LF line ends.

usage: check_zip.py BUILD_DIR
"""
import glob
import os
import re
import subprocess
import sys
import zipfile


def main():
    build = os.path.abspath(sys.argv[1])
    for old in glob.glob(os.path.join(build, "portalix-*-windows.zip")):
        os.remove(old)
    subprocess.run(["cpack", "-G", "ZIP"], cwd=build, check=True, stdout=subprocess.DEVNULL)
    made = glob.glob(os.path.join(build, "portalix-*-windows.zip"))
    if len(made) != 1:
        print("zip: expected one portalix-*-windows.zip, found %s" % made)
        return 1
    with zipfile.ZipFile(made[0]) as z:
        names = sorted(z.namelist())
        starter = z.read("DOOM2.CMD") if "DOOM2.CMD" in names else b""
        readme = z.read("README.txt") if "README.txt" in names else b""
        program = z.read("portalix.exe")[:2] if "portalix.exe" in names else b""
    failures = []
    if names != ["DOOM2.CMD", "README.txt", "portalix-doom2.exe", "portalix.exe"]:
        failures.append("the zip holds %s" % names)
    if program != b"MZ":
        failures.append("portalix.exe is not a Windows program")
    if b"\n" in starter.replace(b"\r\n", b"") or not starter.startswith(b"@echo off\r\n"):
        failures.append("DOOM2.CMD does not have CR LF line ends")
    if b"\n" in readme.replace(b"\r\n", b"") or not re.match(rb"Portalix [0-9.]+ for Windows\r\n", readme):
        failures.append("README.txt is not the players' README with CR LF line ends")
    for failure in failures:
        print("zip: " + failure)
    if not failures:
        print("zip: %s holds %s" % (os.path.basename(made[0]), ", ".join(names)))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
