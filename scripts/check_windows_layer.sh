#!/usr/bin/env bash
# Compiles every Windows implementation file with mingw-w64 (syntax and types only).
set -euo pipefail
cxx="$1"
root="$(cd "$(dirname "$0")/.." && pwd)"
status=0
while IFS= read -r -d '' f; do
  dir="$(dirname "$f")"
  inc=(-I"$root/ostrel-core/src" -I"$root/ostrel-gui/src" -I"$dir")
  if ! "$cxx" -std=c++20 -fsyntax-only -DUNICODE -D_UNICODE -Wall -Wextra "${inc[@]}" "$f"; then
    echo "FAILED: $f"; status=1
  fi
done < <(find "$root/ostrel-core/src" "$root/ostrel-gui/src" -name '*_win.cpp' -print0)
exit $status
