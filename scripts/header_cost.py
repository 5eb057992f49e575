#!/usr/bin/env python3
"""What one header costs a file that includes only it: preprocessed lines and -fsyntax-only time.

    scripts/header_cost.py [--header app/ostrel_app.h] [--runs 9] [--build build/test] [ROOT ...]

Each ROOT is a source tree (the worktree by default; another one may be an export of an older
commit, e.g. `git archive 507ad39 | tar -x -C /tmp/old`). The runs of the roots are interleaved
so that the load of a shared machine falls on all of them alike. The flags are those of the
screens in the build's compile_commands.json, with the include folders pointed at each root.
"""
import argparse
import json
import os
import resource
import shlex
import statistics
import subprocess
import sys
import tempfile
import time
from pathlib import Path

HERE = Path(__file__).resolve().parent.parent


def screen_flags(build: Path) -> list[str]:
    """Defines, warnings and the language level of a screen's compile command; no includes."""
    commands = json.loads((build / "compile_commands.json").read_text())
    entry = next(e for e in commands if "/src/ui/screens/" in e["file"])
    args = shlex.split(entry["command"])[1:]
    kept, skip = [], False
    for a in args:
        if skip:
            skip = False
            continue
        if a in ("-o", "-c", "-isystem", "-I"):
            skip = True
            continue
        if a.startswith(("-I", "-o")) or a.endswith(".cpp") or a.startswith("-DIMGUI"):
            continue
        kept.append(a)
    return kept


class Root:
    def __init__(self, path: Path, header: str, flags: list[str], scratch: Path, index: int):
        self.path = path
        include = scratch / f"core{index}"
        include.mkdir()
        if not (path / "ostrel-core" / "src" / "core").is_dir():  # older trees: core/ was a link
            (include / "core").symlink_to(path / "ostrel-core" / "src")
        self.source = scratch / f"one{index}.cpp"
        self.source.write_text(f'#include "{header}"\n')
        self.command = ["g++", *flags, f"-I{path / 'ostrel-gui' / 'src'}", f"-I{include}",
                        f"-I{path / 'ostrel-core' / 'src'}"]  # older trees name core headers bare
        self.wall: list[float] = []
        self.cpu: list[float] = []

    def lines(self) -> int:
        out = subprocess.run([*self.command, "-E", str(self.source)], check=True, capture_output=True, text=True)
        return out.stdout.count("\n")

    def run_once(self) -> None:
        before = resource.getrusage(resource.RUSAGE_CHILDREN)
        start = time.perf_counter()
        subprocess.run([*self.command, "-fsyntax-only", str(self.source)], check=True)
        self.wall.append(time.perf_counter() - start)
        after = resource.getrusage(resource.RUSAGE_CHILDREN)
        self.cpu.append(after.ru_utime - before.ru_utime + after.ru_stime - before.ru_stime)


def main() -> int:
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("roots", nargs="*", type=Path, default=[HERE])
    parser.add_argument("--header", default="app/ostrel_app.h")
    parser.add_argument("--runs", type=int, default=9)
    parser.add_argument("--build", type=Path, default=HERE / "build" / "test")
    args = parser.parse_args()

    flags = screen_flags(args.build)
    with tempfile.TemporaryDirectory() as scratch:
        roots = [Root(p.resolve(), args.header, flags, Path(scratch), i) for i, p in enumerate(args.roots)]
        counts = [r.lines() for r in roots]
        for _ in range(args.runs):
            for r in roots:
                r.run_once()
        print(f"{args.header}, {args.runs} interleaved runs, load {os.getloadavg()[0]:.1f}")
        for r, n in zip(roots, counts):
            print(f"{str(r.path):40} {n:8} lines  wall min {min(r.wall):.2f} s median {statistics.median(r.wall):.2f} s"
                  f"  cpu min {min(r.cpu):.2f} s median {statistics.median(r.cpu):.2f} s")
    return 0


if __name__ == "__main__":
    sys.exit(main())
