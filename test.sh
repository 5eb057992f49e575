#!/usr/bin/env bash
# Installs what is missing, builds and runs the whole test suite; then the Windows build
# (mingw-w64) and its tests under wine, when the time budget allows (see scripts/windows/).
set -euo pipefail
cd "$(dirname "$0")"
started=$(date +%s)
./scripts/deps.sh
jobs=$(nproc)
cmake --preset test >/dev/null
cmake --build build/test -j "$jobs"
ctest --test-dir build/test -j "$jobs" --output-on-failure --timeout 900

# The Windows part. OSTREL_TEST_BUDGET: seconds the whole of ./test.sh may take (default
# 1500, so the whole run stays well under half an hour); the Windows dependency cache is only
# built while at least OSTREL_WINDOWS_RESERVE seconds (default 600: the cross build and the tests
# under wine) would remain, else the part
# is skipped with a message and the next run resumes the cache. OSTREL_SKIP_WINDOWS=1 skips it.
if [ "${OSTREL_SKIP_WINDOWS:-0}" = 1 ]; then
  echo "[windows] SKIPPED: OSTREL_SKIP_WINDOWS=1"
else
  budget="${OSTREL_TEST_BUDGET:-1500}"
  reserve="${OSTREL_WINDOWS_RESERVE:-600}"
  OSTREL_WIN_DEADLINE=$((started + budget - reserve)) ./scripts/windows/test_windows.sh
fi
