#!/usr/bin/env bash
# Sourced by format.sh and check_format.sh: sets `formatter` to the clang-format that writes
# the code's style, or fails saying what is missing. Other major versions break some lines
# differently, so only this one is used: $CLANG_FORMAT when set, else clang-format-14 or
# clang-format on the PATH (Debian 12: apt-get install clang-format).
clang_format_major=14
formatter="${CLANG_FORMAT:-}"
if [ -z "$formatter" ]; then
  formatter="$(command -v "clang-format-$clang_format_major" || command -v clang-format || true)"
fi
if [ -z "$formatter" ] || ! command -v "$formatter" >/dev/null 2>&1; then
  echo "clang-format ${formatter:+($formatter) }not found: the C++ style is clang-format $clang_format_major's" \
    "(Debian 12: apt-get install clang-format)" >&2
  exit 1
fi
formatter_version="$("$formatter" --version 2>/dev/null | sed -n 's/.*version \([0-9][0-9.]*\).*/\1/p' | head -n 1)"
if [ "${formatter_version%%.*}" != "$clang_format_major" ]; then
  echo "$formatter is clang-format ${formatter_version:-of an unknown version}; the C++ style is clang-format" \
    "$clang_format_major's (other versions break some lines differently; set CLANG_FORMAT to version" \
    "$clang_format_major)" >&2
  exit 1
fi
