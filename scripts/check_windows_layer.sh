#!/usr/bin/env bash
# Compiles every Windows implementation file (the win/ folders) with mingw-w64: syntax and
# types only.
set -euo pipefail
cxx="$1"
root="$(cd "$(dirname "$0")/.." && pwd)"
status=0
count=0
while IFS= read -r -d '' f; do
  count=$((count + 1))
  if ! "$cxx" -std=c++20 -fsyntax-only -DUNICODE -D_UNICODE -Wall -Wextra \
      -I"$root/ostrel-core/src" -I"$root/ostrel-gui/src" "$f"; then
    echo "FAILED: $f"; status=1
  fi
done < <(find "$root/ostrel-core/src" "$root/ostrel-gui/src" -path '*/win/*.cpp' -print0)
echo "$count Windows files checked"
[ "$count" -gt 0 ] || status=1
exit $status
