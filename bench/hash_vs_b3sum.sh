#!/usr/bin/env bash
# File hashing side by side: PellmoorUtilities::CalcHash (bench_hash) and `b3sum --num-threads 1`
# on the same file, from the page cache (one warm-up read first). Prints the best of RUNS b3sum
# runs (default 5), our mean from Google Benchmark, and the throughput ratio ours / b3sum.
# Usage: bench/hash_vs_b3sum.sh [build dir] (default: build-bench, configured as Release if new).
# SIZE_MB sets the file size (default 1024).
set -euo pipefail
repo="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$repo/build-bench}"
runs="${RUNS:-5}"
size_mb="${SIZE_MB:-1024}"
command -v b3sum >/dev/null || { echo "b3sum is missing (Debian package b3sum)"; exit 1; }

if [[ ! -f "$build/CMakeCache.txt" ]]; then
  cmake -S "$repo" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
fi
cmake --build "$build" --target bench_hash >/dev/null
bench="$build/bench/data/bench_hash"

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
file="$work/data.bin"
head -c "$((size_mb * 1048576))" /dev/urandom >"$file"
cat "$file" >/dev/null

# Best wall time of `b3sum --num-threads 1 [extra flags]` in milliseconds.
b3sum_ms() {
  local best=""
  for ((i = 0; i < runs; i++)); do
    local start end
    start=$(date +%s%N)
    b3sum --num-threads 1 "$@" --no-names "$file" >/dev/null
    end=$(date +%s%N)
    local ms=$(((end - start) / 1000000))
    [[ -z "$best" || "$ms" -lt "$best" ]] && best=$ms
  done
  echo "$best"
}
b3=$(b3sum_ms)
b3_read=$(b3sum_ms --no-mmap)
ours=$(BS_HASH_FILE="$file" "$bench" --benchmark_format=json 2>/dev/null |
  /usr/bin/python3 -c 'import json,sys; b=json.load(sys.stdin)["benchmarks"][0]; print(round(b["real_time"]))')

echo "file: ${size_mb} MiB (page cache)"
echo "b3sum --num-threads 1:           ${b3} ms  ($(awk -v m="$size_mb" -v t="$b3" 'BEGIN{printf "%.0f", m*1000/t}') MiB/s)"
echo "b3sum --num-threads 1 --no-mmap: ${b3_read} ms  ($(awk -v m="$size_mb" -v t="$b3_read" 'BEGIN{printf "%.0f", m*1000/t}') MiB/s)"
echo "CalcHash:                        ${ours} ms  ($(awk -v m="$size_mb" -v t="$ours" 'BEGIN{printf "%.0f", m*1000/t}') MiB/s)"
awk -v a="$b3" -v b="$ours" 'BEGIN{printf "throughput ratio CalcHash / b3sum: %.2fx (goal >= 0.90x)\n", a/b}'
awk -v a="$b3_read" -v b="$ours" 'BEGIN{printf "throughput ratio CalcHash / b3sum --no-mmap: %.2fx\n", a/b}'
