#!/usr/bin/env bash
# Fails listing every tracked C++ file that differs from .clang-format (scripts/format.sh
# applies it).
set -euo pipefail
cd "$(dirname "$0")/.."
formatter="${CLANG_FORMAT:-clang-format}"
"$formatter" --version >/dev/null
count="$(scripts/cpp_files.sh | tr -cd '\0' | wc -c)"
# --dry-run names each place that differs: file:line:column: error: …
differ="$(scripts/cpp_files.sh | xargs -0 -P "$(nproc)" -n 40 sh -c 'for f; do "$0" --style=file --dry-run "$f" 2>&1 | head -n 1; done' "$formatter" \
  | sed -n 's/^\(.*\):[0-9]*:[0-9]*: \(error\|warning\): code should be clang-formatted.*/\1/p' | sort -u || true)"
if [ -n "$differ" ]; then
  printf '%s\n' "$differ"
  echo "$(printf '%s\n' "$differ" | wc -l) of $count C++ files differ from .clang-format (run scripts/format.sh)"
  exit 1
fi
echo "$count C++ files match .clang-format"
