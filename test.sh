#!/usr/bin/env bash
# Installs what is missing, builds and runs the whole test suite; then the Windows build
# (mingw-w64) and its tests under wine, when the time budget allows (see scripts/windows/).
set -euo pipefail
cd "$(dirname "$0")"
started=$(date +%s)
./scripts/deps.sh
jobs=$(nproc)

# The Windows part. OSTREL_TEST_BUDGET: seconds the whole of ./test.sh may take (default 1800:
# half an hour); a Windows dependency is only started while at least OSTREL_WINDOWS_RESERVE
# seconds (default 600: the cross build and the tests under wine, measured at about 550 s on 8
# cores) would remain, else the part is skipped with a message and the next run resumes the
# cache. OSTREL_SKIP_WINDOWS=1 skips it. The dependency cache builds beside the Linux part (its
# configure steps run one check at a time), its log in build/windows-deps.log.
budget="${OSTREL_TEST_BUDGET:-1800}"
reserve="${OSTREL_WINDOWS_RESERVE:-600}"
export OSTREL_WIN_DEADLINE=$((started + budget - reserve))
deps_pid=""
if [ "${OSTREL_SKIP_WINDOWS:-0}" != 1 ]; then
  mkdir -p build
  ./scripts/windows/build_deps.sh > build/windows-deps.log 2>&1 &
  deps_pid=$!
  # A failure of the Linux part leaves the cache build to finish (the next run needs it).
  trap '[ -z "$deps_pid" ] || wait "$deps_pid" || true' EXIT
fi

cmake --preset test >/dev/null
cmake --build build/test -j "$jobs"
ctest --test-dir build/test -j "$jobs" --output-on-failure --timeout 900
echo "[linux] built and tested in $(( $(date +%s) - started ))s"

if [ -z "$deps_pid" ]; then
  echo "[windows] SKIPPED: OSTREL_SKIP_WINDOWS=1"
else
  wait "$deps_pid" || true  # its answer is build_deps.sh's again, at once: the cache is there or not
  deps_pid=""
  ./scripts/windows/test_windows.sh
fi
echo "[test.sh] the whole run in $(( $(date +%s) - started ))s"
