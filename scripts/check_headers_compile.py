#!/usr/bin/env python3
"""Compiles every header of the project on its own (-fsyntax-only), with the flags of a
source file beside it in the build's compile_commands.json (or the nearest folder above
that has one). A header that its own source file (x.cpp beside x.h, in the build) includes
first is left out: the build compiles it on its own already. A header that compiled, and
whose own text and project headers are unchanged since, is not compiled again.
Usage: check_headers_compile.py BUILD_DIR [JOBS] (JOBS: the CPUs this process may use)"""
import concurrent.futures
import hashlib
import json
import re
import os
import pathlib
import shlex
import subprocess
import sys
import tempfile

root = pathlib.Path(__file__).resolve().parent.parent
build = pathlib.Path(sys.argv[1]).resolve()
jobs = int(sys.argv[2]) if len(sys.argv) > 2 else len(os.sched_getaffinity(0))
FOLDERS = ("ostrel-core/src", "ostrel-gui/src", "tests", "bench")
# Platform twins compile only for their own system.
OTHER_SYSTEM = ("win",) if os.name != "nt" else ("posix",)

entries = json.loads((build / "compile_commands.json").read_text(encoding="utf-8"))
flags_by_folder = {}
for entry in entries:
    source = pathlib.Path(entry["file"]).resolve()
    if not source.is_relative_to(root) or source.suffix != ".cpp":
        continue
    args = entry["arguments"] if "arguments" in entry else shlex.split(entry["command"])
    kept, skip = [args[0]], False
    for a in args[1:]:
        if skip:
            skip = False
        elif a in ("-o", "-MF", "-MT", "-MQ"):
            skip = True
        elif a in ("-c", "-MD", "-MMD", str(source), entry["file"]) or a.endswith(".cpp"):
            pass
        else:
            kept.append(a)
    # The source with the most flags: a folder's files may belong to a narrower target too.
    if len(kept) > len(flags_by_folder.get(source.parent, (None, []))[1]):
        flags_by_folder[source.parent] = (entry["directory"], kept)


def flags_for(header):
    folder = header.parent
    while folder.is_relative_to(root):
        if folder in flags_by_folder:
            return flags_by_folder[folder]
        folder = folder.parent
    # A folder of headers alone (tests/support/runs): the flags of a folder beside it.
    folder = header.parent.parent
    while folder.is_relative_to(root):
        beside = sorted(f for f in flags_by_folder if f.is_relative_to(folder))
        if beside:
            return flags_by_folder[beside[0]]
        folder = folder.parent
    return None


include = re.compile(r'^\s*#\s*include\s*"([^"]+)"', re.M)
include_roots = [root / "ostrel-core" / "src", root / "ostrel-gui" / "src", root / "tests", root / "bench"]
built_sources = {pathlib.Path(e["file"]).resolve() for e in entries}


def resolve_include(name, including):
    return next(((r / name).resolve() for r in (including.parent, *include_roots) if (r / name).is_file()), None)


def compiled_first_by_own_source(header):
    """Whether x.cpp beside x.h is built and its first line of code includes x.h."""
    source = header.with_suffix(".cpp")
    if source not in built_sources:
        return False
    for line in source.read_text(encoding="utf-8", errors="replace").splitlines():
        stripped = line.strip()
        if not stripped or stripped.startswith("//"):
            continue
        found = include.match(line)
        return bool(found) and resolve_include(found.group(1), source) == header
    return False


headers = []
own_first = 0
for folder in FOLDERS:
    for path in sorted((root / folder).rglob("*.h")):
        if any(part in OTHER_SYSTEM for part in path.relative_to(root).parts):
            continue
        if compiled_first_by_own_source(path.resolve()):
            own_first += 1
            continue
        headers.append(path)


def fingerprint(header, args):
    """The hash of the flags and of the texts of the header and every project header it reaches."""
    digest = hashlib.sha256(" ".join(args).encode())
    stack, seen = [header], {header}
    while stack:
        path = stack.pop()
        text = path.read_bytes()
        digest.update(str(path).encode() + b"\0" + text)
        for name in include.findall(text.decode("utf-8", "replace")):
            target = resolve_include(name, path)
            if target and target not in seen:
                seen.add(target)
                stack.append(target)
    return digest.hexdigest()


stamp_file = build / "headers_compile_stamps.json"
try:
    stamps = json.loads(stamp_file.read_text(encoding="utf-8"))
except (OSError, ValueError):
    stamps = {}
passed = {}


def compile_one(header):
    found = flags_for(header)
    if found is None:
        return header, "no compile command for its folder"
    directory, args = found
    key = fingerprint(header, args)
    if stamps.get(str(header)) == key:
        passed[str(header)] = key
        return header, None
    # Through an including file, so "#pragma once in main file" does not warn.
    with tempfile.NamedTemporaryFile("w", suffix=".cpp", delete=False) as one:
        one.write(f'#include "{header}"\n')
    try:
        done = subprocess.run([*args, "-fsyntax-only", "-Werror", one.name], cwd=directory,
                              capture_output=True, text=True)
    finally:
        os.unlink(one.name)
    if done.returncode:
        return header, done.stdout + done.stderr
    passed[str(header)] = key
    return header, None


failed = 0
with concurrent.futures.ThreadPoolExecutor(max_workers=jobs) as pool:
    for header, problem in pool.map(compile_one, headers):
        if problem:
            failed += 1
            print(f"{header.relative_to(root)} does not compile on its own:\n{problem}")
stamp_file.write_text(json.dumps(passed, indent=0), encoding="utf-8")
print(f"{len(headers)} headers compiled alone ({own_first} more first in their own source files), "
      f"{failed} do not compile on their own")
sys.exit(1 if failed else 0)
