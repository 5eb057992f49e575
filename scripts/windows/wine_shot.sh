#!/usr/bin/env bash
# Starts velisto.exe under wine (WINEPREFIX and DISPLAY set by the caller), waits for its
# window with the native window probe, saves a screenshot, checks it is not blank, and closes
# the window: wine_shot.sh VELISTO_EXE WINDOW_PROBE SCREENSHOT.PNG
set -euo pipefail
exe="$1"; probe="$2"; shot="$3"
log="$(dirname "$exe")/Logs/gui.log"
rm -f "$shot"
wine "$exe" & pid=$!
fail() {
  echo "velisto.exe under wine: $*" >&2
  [ -f "$log" ] && sed 's/^/  gui.log: /' "$log" >&2
  kill "$pid" 2>/dev/null || true
  exit 1
}
"$probe" wait Velisto 120000 || fail "no window within 120 s"
"$probe" info Velisto | sed 's/^/velisto.exe window: /'
# The first frames may still be on their way: take pictures until one shows the screen.
for attempt in $(seq 1 "${OSTREL_SHOT_TRIES:-30}"); do
  "$probe" shot Velisto "$shot" >/dev/null 2>&1 || true
  if [ -f "$shot" ] && python3 "$(dirname "$0")/png_not_blank.py" "$shot"; then break; fi
  [ -f "$shot" ] && mv "$shot" "${shot%.png}-blank.png"  # kept for a look
  sleep 1
done
[ -f "$shot" ] || fail "the window stayed blank"
"$probe" close Velisto || true
for _ in $(seq 1 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
kill "$pid" 2>/dev/null || true
wait "$pid" 2>/dev/null || true
echo "velisto.exe under wine: screenshot $shot"
