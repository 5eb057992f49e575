#!/usr/bin/env python3
"""Checks that screens, windows, the main window and the screens' rules name their colours
from the palette: no 0xRRGGBB literal in ui/screens, ui/windows, ui/main_window or ui/rules."""
import pathlib
import re
import sys

root = pathlib.Path(__file__).resolve().parent.parent
ui = root / "ostrel-gui" / "src" / "ui"
FOLDERS = ("screens", "windows", "main_window", "rules")
literal = re.compile(r"\b0[xX][0-9A-Fa-f]{6}\b")

problems = []
for folder in FOLDERS:
    for path in sorted((ui / folder).rglob("*")):
        if path.suffix not in (".h", ".cpp"):
            continue
        for number, line in enumerate(path.read_text(encoding="utf-8").splitlines(), 1):
            for match in literal.findall(line):
                problems.append(f"{path.relative_to(root)}:{number}: {match} (name it in ui/kit/palette.h)")

for p in problems:
    print(p)
print(f"{len(problems)} colour literals outside the palette")
sys.exit(1 if problems else 0)
