#!/usr/bin/env python3
"""Checks that only the palette (ui/kit/palette.h) defines colours: every other file under
ostrel-gui/src/ui names them. A colour is a 0xRRGGBB or 0xAARRGGBB literal, palette::hex()
of a number, IM_COL32 of numbers, IM_COL32_WHITE/BLACK, or an ImVec4/ImColor of numbers.
The transparent forms IM_COL32(0, 0, 0, 0) and hex(0, 0) are no colour and pass.

Usage: check_colour_literals.py [ROOT] (the tree to check; this repository by default)."""
import pathlib
import re
import sys

root = pathlib.Path(sys.argv[1]).resolve() if len(sys.argv) > 1 else pathlib.Path(__file__).resolve().parent.parent
ui = root / "ostrel-gui" / "src" / "ui"
PALETTE = ui / "kit" / "palette.h"

NUMBER = r"[0-9][0-9A-Fa-fxX'.]*[uUlLfF]*"
ARGUMENTS = r"\(\s*((?:[^()]|\([^()]*\))*?)\s*\)"
# The calls, with the number of arguments that makes a full colour (all of them 0: transparent).
FORMS = [
    (re.compile(r"\bhex" + ARGUMENTS), "hex()", 2),
    (re.compile(r"\bIM_COL32" + ARGUMENTS), "IM_COL32", 4),
    # a call, a brace list, or a variable made of them: ImVec4 c(…), ImColor c{…}, ImVec4 c = {…}
    (re.compile(r"\b(?:ImVec4|ImColor)(?:\s+\w+)?\s*(?:=\s*)?(?:\(\s*([^()]*?)\s*\)|\{\s*([^{}]*?)\s*\})"),
     "ImVec4/ImColor", 4),
    (re.compile(r"\bIM_COL32_(?:WHITE|BLACK)\b"), "constant", 0),
    # 0xRRGGBB, 0xAARRGGBB (digit separators allowed)
    (re.compile(r"(?<![\w.])0[xX][0-9A-Fa-f']+[uUlL]*\b"), "hex literal", 0),
]


def numbers(arguments):
    """The call's arguments when every one is a number literal, else None."""
    parts = [a.strip() for a in arguments.split(",")] if arguments.strip() else []
    if parts and all(re.fullmatch(r"[-+]?" + NUMBER, p) for p in parts):
        return parts
    return None


def is_zero(literal):
    digits = literal.lower().rstrip("ulf").replace("'", "")
    try:
        return float.fromhex(digits) == 0 if digits.startswith(("0x", "-0x", "+0x")) else float(digits) == 0
    except ValueError:
        return False


def colour_of(kind, full, match):
    """The text of the colour the match makes, or None where it makes none."""
    text = match.group(0)
    if kind == "hex literal":
        digits = re.sub(r"[^0-9A-Fa-f]", "", text[2:].rstrip("uUlL"))
        return text if len(digits) in (6, 8) else None
    if kind == "constant":
        return text
    arguments = next((g for g in match.groups() if g is not None), "")
    parts = numbers(arguments)
    if kind == "hex()":
        # hex(rgb, alpha): a colour wherever the rgb part is a number.
        first = arguments.split(",")[0].strip()
        if not re.fullmatch(r"[-+]?" + NUMBER, first):
            return None
    elif parts is None:
        return None
    transparent = parts is not None and len(parts) == full and all(is_zero(p) for p in parts)
    return None if transparent else text


problems = []
for path in sorted(ui.rglob("*")):
    if path.suffix not in (".h", ".cpp") or path == PALETTE:
        continue
    source = path.read_text(encoding="utf-8")
    found = {}
    for form, kind, full in FORMS:
        for match in form.finditer(source):
            colour = colour_of(kind, full, match)
            if colour is None:
                continue
            start = match.start()
            # A hex literal inside a reported call is the same colour.
            if any(s <= start < e for s, e in found):
                continue
            found[(start, match.end())] = (source.count("\n", 0, start) + 1, " ".join(colour.split()))
    for (_, _), (line, colour) in sorted(found.items(), key=lambda item: item[1][0]):
        problems.append(f"{path.relative_to(root)}:{line}: {colour} (name it in ui/kit/palette.h)")

for p in problems:
    print(p)
print(f"{len(problems)} colours defined outside the palette")
sys.exit(1 if problems else 0)
