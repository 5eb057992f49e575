#!/usr/bin/env python3
"""Checks that include lines point down only: ui -> app -> engines -> core.

Screens and windows never include the engines' internals, the desktop layer's
implementation folders or the window runner; the non-drawing library never includes
the toolkit or the ui folders; the core includes only itself. Includes are followed
through the project's own headers: a header reached through another counts as included."""
import pathlib
import re
import sys

root = pathlib.Path(__file__).resolve().parent.parent
gui = root / "ostrel-gui" / "src"
include = re.compile(r'^\s*#\s*include\s*[<"]([^">]+)[">]', re.M)

DRAWING = ("ui/assets", "ui/kit", "ui/main_window", "ui/screens", "ui/windows")
ENGINE_INTERNALS = ("automation/", "driver_manager/", "background/", "net/", "ui/runner/")
GUI_FOLDERS = ("app/", "app_files/", "automation/", "background/", "driver_manager/", "email_send/",
               "net/", "os/", "startup/", "ui/")
TOOLKIT = ("imgui", "GLFW/", "vulkan/", "backends/")

INCLUDE_ROOTS = (gui, root / "ostrel-core" / "src")

problems = []
direct = {}


def includes_of(path):
    """The include names of one file, and the project files they name."""
    if path not in direct:
        found = []
        for name in include.findall(path.read_text(encoding="utf-8")):
            target = next((r / name for r in (path.parent, *INCLUDE_ROOTS) if (r / name).is_file()), None)
            found.append((name, target.resolve() if target else None))
        direct[path] = found
    return direct[path]


def reached(path):
    """Every include name the file reaches, each with the chain of headers that leads to it."""
    seen = {}
    stack = [(path, ())]
    visited = {path}
    while stack:
        current, chain = stack.pop()
        for name, target in includes_of(current):
            seen.setdefault(name, chain)
            if target and target not in visited:
                visited.add(target)
                stack.append((target, chain + (name,)))
    return seen


def check(path, forbidden, why):
    for name, chain in sorted(reached(path.resolve()).items()):
        if name.startswith(forbidden):
            through = f" through {' -> '.join(chain)}" if chain else ""
            problems.append(f"{path.relative_to(root)}: includes {name}{through} ({why})")


for path in sorted(gui.rglob("*")):
    if path.suffix not in (".h", ".cpp"):
        continue
    rel = path.relative_to(gui).as_posix()
    if rel.startswith(DRAWING):
        check(path, ENGINE_INTERNALS, "screens reach the engines through app/")
    elif rel.startswith("ui/runner/") or rel == "main.cpp":
        continue
    elif rel.startswith("ui/"):
        check(path, ENGINE_INTERNALS, "screens reach the engines through app/")
    else:
        check(path, TOOLKIT + ("ui/",), "the non-drawing library does not draw")

# The toolkit's internal header stays inside the .cpp files that need it.
for path in sorted(gui.rglob("*.h")):
    check(path, ("imgui_internal.h",), "only .cpp files include the toolkit's internals")

for path in sorted((root / "ostrel-core" / "src").rglob("*")):
    if path.suffix in (".h", ".cpp"):
        check(path, GUI_FOLDERS + TOOLKIT, "the core depends on nothing above it")

# No two folders include each other, however far round. A platform folder counts as part of
# the folder above it.
PLATFORM_PARTS = ("platform", "posix", "win")


def folder_of(path, base):
    parts = list(path.parent.relative_to(base).parts)
    while parts and parts[-1] in PLATFORM_PARTS:
        parts.pop()
    return "/".join(parts)


folder_edges = {}
for base in INCLUDE_ROOTS:
    for path in sorted(base.rglob("*")):
        if path.suffix not in (".h", ".cpp"):
            continue
        here = folder_of(path, base)
        for name, target in includes_of(path.resolve()):
            if target is None:
                continue
            there = next((folder_of(target, r.resolve()) for r in INCLUDE_ROOTS
                          if target.is_relative_to(r.resolve())), None)
            if there and there != here:
                folder_edges.setdefault(here, {}).setdefault(there, f"{path.relative_to(root)} includes {name}")


def cycle_from(start):
    """A path of folders from start back to start, or None."""
    stack = [(start, [start])]
    seen = set()
    while stack:
        folder, trail = stack.pop()
        for nxt in folder_edges.get(folder, {}):
            if nxt == start:
                return trail + [start]
            if nxt not in seen:
                seen.add(nxt)
                stack.append((nxt, trail + [nxt]))
    return None


reported = set()
for folder in sorted(folder_edges):
    trail = cycle_from(folder)
    if trail and frozenset(trail) not in reported:
        reported.add(frozenset(trail))
        steps = "; ".join(folder_edges[a][b] for a, b in zip(trail, trail[1:]))
        problems.append(f"folders in a cycle: {' -> '.join(trail)} ({steps})")

for p in problems:
    print(p)
print(f"{len(problems)} include lines point the wrong way")
sys.exit(1 if problems else 0)
