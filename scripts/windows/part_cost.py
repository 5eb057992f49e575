#!/usr/bin/env python3
"""The seconds the Windows part of ./test.sh takes on this machine (the cross build, the tests
under wine and the screenshot, its dependencies ready), for the time budget of the whole run.

    part_cost.py estimate          the seconds to keep for the part, with this many cores
    part_cost.py record SECONDS    keeps the seconds a passing part took

The runs are kept in the Windows dependency cache's folder (OSTREL_WIN_CACHE, default
${XDG_CACHE_HOME:-~/.cache}/velisto-win), file part-seconds, a line "CORES SECONDS" each. The
estimate is the longest of the last runs with as many cores (a run whose objects were all in
the compiler cache is short, the next one after a change of a common header is not); with no
such run, the nearest core count's, scaled by cores; with none at all, the part measured cold
on 8 cores, scaled the same way. The cores are those this process may use (taskset, as nproc).
"""
import os
import sys
from pathlib import Path

# The part cold (no compiler cache) on a quiet 8-core machine, in seconds.
MEASURED_CORES, MEASURED_SECONDS = 8, 362
# Runs per core count that the estimate looks at.
KEPT = 10


def record_file() -> Path:
    cache = os.environ.get("OSTREL_WIN_CACHE")
    if not cache:
        base = os.environ.get("XDG_CACHE_HOME") or os.path.join(os.path.expanduser("~"), ".cache")
        cache = os.path.join(base, "velisto-win")
    return Path(cache) / "part-seconds"


def read_runs(path: Path) -> list[tuple[int, int]]:
    """The kept runs, oldest first; lines that are not two positive numbers are left out."""
    try:
        text = path.read_text(encoding="utf-8")
    except OSError:
        return []
    runs = []
    for line in text.splitlines():
        fields = line.split()
        if len(fields) == 2 and all(f.isdigit() and int(f) > 0 for f in fields):
            runs.append((int(fields[0]), int(fields[1])))
    return runs


def estimate(runs: list[tuple[int, int]], cores: int) -> int:
    same = [secs for n, secs in runs if n == cores][-KEPT:]
    if same:
        return max(same)
    if runs:
        nearest = min({n for n, _ in runs}, key=lambda n: (abs(n - cores), -n))
        secs = max([s for n, s in runs if n == nearest][-KEPT:])
        return -(-secs * nearest // cores)
    return -(-MEASURED_SECONDS * MEASURED_CORES // cores)


def main(argv: list[str]) -> int:
    cores = len(os.sched_getaffinity(0))
    path = record_file()
    if argv[1:] == ["estimate"]:
        print(estimate(read_runs(path), cores))
        return 0
    if len(argv) == 3 and argv[1] == "record" and argv[2].isdigit():
        runs = read_runs(path) + [(cores, max(1, int(argv[2])))]
        # Only the last runs of each core count are kept.
        kept = [run for i, run in enumerate(runs) if sum(1 for n, _ in runs[i + 1:] if n == run[0]) < KEPT]
        path.parent.mkdir(parents=True, exist_ok=True)
        temporary = path.with_suffix(".new")
        temporary.write_text("".join(f"{n} {s}\n" for n, s in kept), encoding="utf-8")
        temporary.replace(path)
        return 0
    print(__doc__, file=sys.stderr)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv))
