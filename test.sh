#!/usr/bin/env bash
# Installs what is missing, builds and runs the whole test suite; then the Windows build
# (mingw-w64) and its tests under wine, when the time budget allows (see scripts/windows/).
set -euo pipefail
cd "$(dirname "$0")"
started=$(date +%s)
./scripts/deps.sh
jobs=$(nproc)

# The Windows part. OSTREL_TEST_BUDGET: seconds the whole of ./test.sh may take (default 4800:
# 80 minutes, inside a 90-minute limit of CI on a 2-core machine). The part starts only while
# the time left can hold what it takes here (OSTREL_WINDOWS_RESERVE, default measured:
# scripts/windows/part_cost.py), else it is skipped with a message; a Windows dependency is
# only started while it would end before that deadline too, and the next run resumes the cache.
# OSTREL_SKIP_WINDOWS=1 skips it. The dependency cache builds beside the Linux part at the lowest
# priority (on the cores the Linux part leaves idle), its log in build/windows-deps.log; when the
# Linux part ends, it is waited for until the deadline at most, then stopped (what it finished
# stays).
budget="${OSTREL_TEST_BUDGET:-4800}"
reserve="${OSTREL_WINDOWS_RESERVE:-$(python3 scripts/windows/part_cost.py estimate)}"
export OSTREL_WIN_DEADLINE=$((started + budget - reserve))
deps_pid=""
if [ "${OSTREL_SKIP_WINDOWS:-0}" != 1 ]; then
  mkdir -p build
  # Its own session, so that it can be stopped with its compilers. A new session is a new
  # scheduler autogroup, which shares the cores with the Linux build as an equal whatever its
  # nice value: the group itself is set to the lowest weight first.
  setsid bash -c 'echo 19 > /proc/self/autogroup 2>/dev/null || true; exec nice -n 19 "$@"' _ \
    ./scripts/windows/build_deps.sh > build/windows-deps.log 2>&1 &
  deps_pid=$!
  stop_deps() {
    [ -n "$deps_pid" ] || return 0
    kill -- -"$deps_pid" 2>/dev/null || true
    wait "$deps_pid" 2>/dev/null || true
    deps_pid=""
  }
  # A failure of the Linux part stops the cache build too (each finished dependency is kept).
  trap stop_deps EXIT
fi

cmake --preset test >/dev/null
cmake --build build/test -j "$jobs"
ctest --test-dir build/test -j "$jobs" --output-on-failure --timeout 900
echo "[linux] built and tested in $(( $(date +%s) - started ))s"

if [ -z "$deps_pid" ]; then
  echo "[windows] SKIPPED: OSTREL_SKIP_WINDOWS=1"
else
  while kill -0 "$deps_pid" 2>/dev/null && [ "$(date +%s)" -lt "$OSTREL_WIN_DEADLINE" ]; do sleep 2; done
  if kill -0 "$deps_pid" 2>/dev/null; then
    echo "[windows] SKIPPED: the Windows dependency cache was not finished in time (see build/windows-deps.log);"
    echo "[windows] the next run of ./test.sh (or scripts/windows/build_deps.sh) resumes it"
    stop_deps
  else
    wait "$deps_pid" || true  # its answer is build_deps.sh's again, at once: the cache is there or not
    deps_pid=""
    left=$((started + budget - $(date +%s)))
    if [ "$left" -lt "$reserve" ]; then
      echo "[windows] SKIPPED: ${left}s of the budget left (OSTREL_TEST_BUDGET=${budget}s), the part takes about ${reserve}s here"
    else
      ./scripts/windows/test_windows.sh
    fi
  fi
fi
echo "[test.sh] the whole run in $(( $(date +%s) - started ))s"
