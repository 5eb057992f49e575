#!/usr/bin/env bash
# Compiles every Windows implementation file (the win/ folders) with mingw-w64: syntax and
# types only, several files at a time.
set -euo pipefail
cxx="$1"
root="$(cd "$(dirname "$0")/.." && pwd)"
files=()
while IFS= read -r -d '' f; do files+=("$f"); done \
  < <(find "$root/ostrel-core/src" "$root/ostrel-gui/src" -path '*/win/*.cpp' -print0)
echo "${#files[@]} Windows files to check"
[ "${#files[@]}" -gt 0 ] || exit 1
export cxx root
printf '%s\0' "${files[@]}" | xargs -0 -n 1 -P "$(nproc)" sh -c '
  "$cxx" -std=c++20 -fsyntax-only -DUNICODE -D_UNICODE -Wall -Wextra \
      -I"$root/ostrel-core/src" -I"$root/ostrel-gui/src" "$1" || { echo "FAILED: $1"; exit 255; }' sh
echo "${#files[@]} Windows files checked"
