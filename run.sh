#!/usr/bin/env bash
# Installs what is missing, builds in Release and starts the application.
# Without a display it runs the window under Xvfb for a few seconds and saves a screenshot
# to build/velisto-screenshot.png instead.
set -euo pipefail
cd "$(dirname "$0")"
./scripts/deps.sh
cmake --preset release >/dev/null
cmake --build build/release -j "$(nproc)" --target velisto ostrel_window_probe
exe=build/release/ostrel-gui/velisto
probe=build/release/tests/window_probe/ostrel_window_probe

if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
  exec "$exe" "$@"
fi

shot="$PWD/build/velisto-screenshot.png"
echo "No display: starting Velisto under Xvfb for a few seconds…"
xvfb-run -a -s "-screen 0 1280x1024x24" bash -c '
  exe="$1"; probe="$2"; shot="$3"
  "$exe" & pid=$!
  if "$probe" wait Velisto 30000; then
    sleep 2
    "$probe" shot Velisto "$shot"
    "$probe" close Velisto
  fi
  wait "$pid"
' _ "$exe" "$probe" "$shot"
if [ -f "$shot" ]; then
  echo "Screenshot of the window: $shot"
else
  echo "The window did not open; see $(dirname "$exe")/Logs/gui.log" >&2
  exit 1
fi
