#!/usr/bin/env bash
# Lists the tracked C++ files (NUL-separated), relative to the root of the tree.
set -euo pipefail
cd "$(dirname "$0")/.."
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  git ls-files -z -- '*.cpp' '*.h'
else
  find ostrel-core ostrel-gui tests bench -type f \( -name '*.cpp' -o -name '*.h' \) -printf '%p\0'
fi
