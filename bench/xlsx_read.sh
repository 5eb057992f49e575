#!/usr/bin/env bash
# Times bench/xlsx_read on one workbook beside its floor, inflating the two XML parts alone
# (unzip -p), and prints the ratio and the peak memory of each.
#   bench/xlsx_read.sh [BUILD_DIR [ROWS]]   (default build/test, 100000 rows of 5 columns)
# The workbook is written once to BUILD_DIR/xlsx_read_ROWS.xlsx. Uses hyperfine when installed.
set -euo pipefail
build="${1:-build/test}"
rows="${2:-100000}"
reader="$build/bench/xlsx_read"
book="$build/xlsx_read_$rows.xlsx"
runs=10

[ -x "$reader" ] || { echo "no $reader: build the bench target first" >&2; exit 1; }
command -v unzip >/dev/null || { echo "needs unzip (scripts/deps.sh)" >&2; exit 1; }
[ -f "$book" ] || "$reader" --write-sample "$book" "$rows"

read_cmd="$reader $book"
floor_cmd="unzip -p $book xl/worksheets/sheet1.xml xl/sharedStrings.xml"

# Median wall time in seconds of a command, output thrown away.
median_seconds() {
  local times=()
  for _ in $(seq "$runs"); do
    local start end
    start=$(date +%s%N)
    $1 >/dev/null
    end=$(date +%s%N)
    times+=($((end - start)))
  done
  printf '%s\n' "${times[@]}" | sort -n | awk '{ t[NR] = $1 } END { printf "%.3f\n", t[int((NR + 1) / 2)] / 1e9 }'
}

peak_mb() {
  /usr/bin/time -f '%M' $1 2>&1 >/dev/null | tail -n 1 | awk '{ printf "%.1f\n", $1 / 1024 }'
}

echo "workbook: $book ($(du -k "$book" | cut -f1) KB, $rows rows)"
$read_cmd
if command -v hyperfine >/dev/null; then
  hyperfine --warmup 2 --runs "$runs" -N "$read_cmd" "$floor_cmd" 2>/dev/null || hyperfine --warmup 2 --runs "$runs" "$read_cmd" "$floor_cmd"
fi
$read_cmd >/dev/null  # warm the page cache
read_s=$(median_seconds "$read_cmd")
floor_s=$(median_seconds "$floor_cmd")
echo "xlsx_read: ${read_s} s, peak $(peak_mb "$read_cmd") MB"
echo "floor (unzip -p): ${floor_s} s, peak $(peak_mb "$floor_cmd") MB"
awk -v r="$read_s" -v f="$floor_s" 'BEGIN { printf "ratio to the floor: %.2f (goal: 1.30 or less)\n", r / f }'
