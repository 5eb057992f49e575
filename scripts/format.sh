#!/usr/bin/env bash
# Applies .clang-format to every tracked C++ file.
set -euo pipefail
cd "$(dirname "$0")/.."
"${CLANG_FORMAT:-clang-format}" --version >/dev/null
scripts/cpp_files.sh | xargs -0 -P "$(nproc)" -n 20 "${CLANG_FORMAT:-clang-format}" -i --style=file
