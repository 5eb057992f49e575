#!/usr/bin/env bash
# Runs a Windows program under wine in its own prefix: wine_run.sh PREFIX PROGRAM [ARGS...].
# The first call creates the prefix; a persistent wineserver (-p) keeps later starts at a
# fraction of a second. The program's exit code is this script's.
set -euo pipefail
prefix="$1"; shift
export WINEPREFIX="$prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" WINEARCH=win64
mkdir -p "$prefix"
(
  flock 9
  # (The lock's descriptor is closed for them: the server outlives this script.)
  if [ ! -f "$prefix/system.reg" ]; then
    wineboot -i >/dev/null 2>&1 9>&- || true
    # wineboot's own server (started with -p0) is still ending: the persistent one below would
    # find it running and leave, and a later program would start wine's services with its output.
    wineserver -w >/dev/null 2>&1 9>&- || true
  fi
  # Start the persistent server unless one runs (it then says so and exits).
  wineserver -p >/dev/null 2>&1 9>&- || true
) 9>"$prefix.lock"
exec wine "$@"
