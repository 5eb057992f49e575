#!/usr/bin/env bash
# Applies .clang-format to every tracked C++ file.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/clang_format.sh
scripts/cpp_files.sh | xargs -0 -P "$(nproc)" -n 20 "$formatter" -i --style=file
