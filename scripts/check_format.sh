#!/usr/bin/env bash
# Fails listing every tracked C++ file that differs from .clang-format, with the first place
# that differs as a diff (scripts/format.sh applies it).
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/clang_format.sh
count="$(scripts/cpp_files.sh | tr -cd '\0' | wc -c)"
# --dry-run names each place that differs (file:line:column: error: …), many files a call, and
# ends well however many differ: a failed call is a failure of the check.
places="$(mktemp)"
trap 'rm -f "$places"' EXIT
if ! scripts/cpp_files.sh | xargs -0 -P "$(nproc)" -n 40 "$formatter" --style=file --dry-run >"$places" 2>&1; then
  grep -v -e 'code should be clang-formatted' -e '^ ' -e '^[[:space:]]*\^' "$places" | head -n 20 || true
  echo "$formatter failed on the C++ files: they were not checked"
  exit 1
fi
differ="$(sed -n 's/^\(.*\):[0-9]*:[0-9]*: \(error\|warning\): code should be clang-formatted.*/\1/p' "$places" \
  | sort -u)"
if [ -n "$differ" ]; then
  printf '%s\n' "$differ"
  first="$(printf '%s\n' "$differ" | head -n 1)"
  echo "The first place in $first, as $formatter writes it:"
  # The diff's header and its first hunk.
  "$formatter" --style=file "$first" | diff -u --label "$first" --label "$first (formatted)" "$first" - \
    | awk '/^@@/ { if (++hunks > 1) exit } { print }' || true
  echo "$(printf '%s\n' "$differ" | wc -l) of $count C++ files differ from .clang-format (run scripts/format.sh)"
  exit 1
fi
echo "$count C++ files match .clang-format ($formatter, version $formatter_version)"
