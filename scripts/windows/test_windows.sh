#!/usr/bin/env bash
# The Windows part of ./test.sh: cross-builds the Windows configuration (build/windows) with
# mingw-w64 on the dependency cache of build_deps.sh, runs its tests under wine, then starts
# velisto.exe under wine on Xvfb and keeps a screenshot (build/windows/velisto-wine.png).
# The configuration is Release: build/windows/ostrel-gui/velisto.exe is the program as a user
# gets it (static, stripped; at most 15 MB, else the part fails).
#
#   test_windows.sh              the dependencies, the whole build, the tests under wine, the screenshot
#   test_windows.sh --program    the dependencies and velisto.exe alone
#
# OSTREL_WIN_DEADLINE (seconds since the epoch): when the dependency cache is incomplete and
# would not be finished by then, the part is skipped with a message (exit 0); the next run
# resumes the cache. A passing part keeps its seconds for ./test.sh's budget
# (scripts/windows/part_cost.py). OSTREL_HOST_BUILD: the native build folder whose generators (fonts,
# emoji, logo) and window probe are used (default build/test, which ./test.sh builds first).
set -euo pipefail

root="$(cd "$(dirname "$0")/../.." && pwd)"
build="$root/build/windows"
host_build="${OSTREL_HOST_BUILD:-$root/build/test}"
jobs="${OSTREL_WIN_JOBS:-$(nproc)}"
here="$root/scripts/windows"
say() { echo "[windows] $*"; }
targets=()
[ "${1:-}" = "--program" ] && targets=(--target velisto)

start=$(date +%s)
set +e
prefix="$(OSTREL_WIN_JOBS="$jobs" "$here/build_deps.sh" | tail -1)"
rc=$?
set -e
if [ $rc -eq 3 ]; then
  say "SKIPPED: the Windows dependency cache is not complete and there is no time left to finish it;"
  say "the next run of ./test.sh (or scripts/windows/build_deps.sh) resumes it"
  exit 0
fi
[ $rc -eq 0 ] || { say "the dependency build failed"; exit $rc; }
say "dependencies ready in $(( $(date +%s) - start ))s: $prefix"
part_start=$(date +%s)

# The build-time generators run on this machine: the native build's.
cmake --build "$host_build" -j "$jobs" --target ostrel_render_emoji ostrel_draw_logo ostrel_embed_files \
  ostrel_window_probe >/dev/null

# The windows preset (its compiler cache as every build's: cmake/ccache.cmake).
(cd "$root" && OSTREL_WIN_PREFIX="$prefix" cmake --preset windows \
  -DOSTREL_HOST_TOOLS_DIR="$host_build/ostrel-gui" >/dev/null)
build_start=$(date +%s)
cmake --build "$build" -j "$jobs" "${targets[@]}"
say "cross-built in $(( $(date +%s) - build_start ))s"
exe_size=$(stat -c %s "$build/ostrel-gui/velisto.exe")
say "velisto.exe: $exe_size bytes ($build/ostrel-gui/velisto.exe)"
if [ "$exe_size" -gt $((15 * 1024 * 1024)) ]; then
  say "velisto.exe is over 15 MB"; exit 1
fi
[ ${#targets[@]} -eq 0 ] || exit 0

# Everything under wine runs on a private X display, in the build folder's own wine prefix
# with one persistent wineserver (stopped at the end).
export WINEPREFIX="$build/wineprefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" WINEARCH=win64
stop_wine() { wineserver -k >/dev/null 2>&1 || true; }
trap stop_wine EXIT
# Cases that fail in the Windows build and are not mended yet, each with what is known; they
# are listed on every run, not hidden. Entries: "Suite.Case|what is known".
KNOWN_FAILURES=()
exclude=""
for entry in "${KNOWN_FAILURES[@]}"; do
  say "KNOWN FAILURE, not run: ${entry%%|*} (${entry#*|})"
  exclude+="${exclude:+|}^${entry%%|*}\$"
done
export OSTREL_CTEST_EXCLUDE="$exclude"
test_start=$(date +%s)
xvfb-run -a -s "-screen 0 1280x1024x24" bash -c '
  set -euo pipefail
  here="$1"; build="$2"; jobs="$3"; probe="$4"
  "$here/wine_run.sh" "$WINEPREFIX" cmd /c exit 0   # the prefix and the persistent server
  # The Linux programs of the tests (Python servers and readers) start on this side, through
  # the launcher; its address and token reach the test programs in OSTREL_LINUX_LAUNCHER.
  exec 3< <(exec python3 "$here/linux_launcher.py")
  launcher_pid=$!
  trap "kill $launcher_pid 2>/dev/null || true" EXIT
  read -r -t 30 OSTREL_LINUX_LAUNCHER <&3 || { echo "[windows] the Linux launcher did not start"; exit 1; }
  exec 3<&-
  export OSTREL_LINUX_LAUNCHER
  status=0
  ctest --test-dir "$build" -j "$jobs" --output-on-failure --timeout 600 -E "$OSTREL_CTEST_EXCLUDE" || status=$?
  # Cases that skipped or were not run inside the programs, each with its reason.
  awk '\''/: Skipped$/ { getline why; next } /^\[  SKIPPED \] .*\([0-9]+ ms\)$/ { print "[windows] SKIPPED: " $4 " (" why ")" }
       /^not run here: / { sub(/^not run here: /, ""); print "[windows] NOT RUN: " $0 }'\'' \
    "$build/Testing/Temporary/LastTest.log" | sort -u
  # A test program that ended at once with an error and no output at all was not started by wine
  # (it happened, rarely, on a loaded machine): it runs once more, saying so. A test that wrote
  # anything, or failed again, keeps the run failed.
  if [ $status -ne 0 ] && python3 "$here/retry_start_failures.py" "$build" --timeout 600; then status=0; fi
  "$here/wine_shot.sh" "$build/ostrel-gui/velisto.exe" "$probe" "$build/velisto-wine.png" || status=$?
  exit $status
' _ "$here" "$build" "$jobs" "$host_build/tests/window_probe/ostrel_window_probe"
say "tests under wine in $(( $(date +%s) - test_start ))s; the whole Windows part in $(( $(date +%s) - start ))s"
# What the part took from ready dependencies, for the time budget of later runs (part_cost.py).
python3 "$here/part_cost.py" record $(( $(date +%s) - part_start ))
