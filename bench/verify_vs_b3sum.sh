#!/usr/bin/env bash
# Verifying a folder of files against their hashes, side by side: ours (CheckFileIntegrity over a
# catalog, bench/core/verify_bench), one `b3sum` over every file, and `xargs -P$(nproc) b3sum`
# (one process per core, 32 files each). The files are read once first so that every contender
# hashes from the page cache. The per-core run is made twice: with b3sum's own threads (its
# default) and with --num-threads 1, since one process per core already fills every core. Prints the best of RUNS runs (default 5) and the ratios.
# Usage: bench/verify_vs_b3sum.sh DATA_DIR [build dir]
#   DATA_DIR: a folder of files, e.g. made by ../shared/bench/gen_files.py 1024 3000 DIR
#   build dir: default build-bench, configured as Release if new.
set -euo pipefail
repo="$(cd "$(dirname "$0")/.." && pwd)"
data="$(cd "${1:?usage: $0 DATA_DIR [build dir]}" && pwd)"
build="${2:-$repo/build-bench}"
runs="${RUNS:-5}"
cores="$(nproc)"

if [[ ! -f "$build/CMakeCache.txt" ]]; then
  cmake -S "$repo" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
fi
cmake --build "$build" --target verify_bench >/dev/null
bench="$build/bench/core/verify_bench"

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
(cd "$data" && find . -type f -printf '%P\0' | sort -z) >"$work/files"
(cd "$data" && xargs -0 cat <"$work/files" >/dev/null)
(cd "$data" && xargs -0 b3sum <"$work/files") >"$work/listing"
count=$(wc -l <"$work/listing")
bytes=$(cd "$data" && xargs -0 stat -c %s <"$work/files" | awk '{s += $1} END {print s}')

# Wall time of the command, in milliseconds, best of $runs runs.
best_ms() {
  local times=()
  for ((i = 0; i < runs; i++)); do
    local start end
    start=$(date +%s%N)
    "$@" >/dev/null
    end=$(date +%s%N)
    times+=("$(((end - start) / 1000))")
  done
  printf '%s\n' "${times[@]}" | sort -n | awk 'NR == 1 {printf "%.1f", $1 / 1000}'
}

b3sum_one() { (cd "$data" && xargs -0 b3sum <"$work/files"); }
b3sum_parallel() { (cd "$data" && xargs -0 -P"$cores" -n32 b3sum <"$work/files"); }
b3sum_parallel_1() { (cd "$data" && xargs -0 -P"$cores" -n32 b3sum --num-threads 1 <"$work/files"); }

one_ms=$(best_ms b3sum_one)
par_ms=$(best_ms b3sum_parallel)
par1_ms=$(best_ms b3sum_parallel_1)
json=$(BS_VERIFY_LIST="$work/listing" BS_VERIFY_BASE="$data" \
  "$bench" --benchmark_repetitions="$runs" --benchmark_format=json 2>/dev/null)

python3 - "$one_ms" "$par_ms" "$par1_ms" "$json" "$count" "$bytes" "$cores" <<'PY'
import json, sys
one, par, par1 = float(sys.argv[1]), float(sys.argv[2]), float(sys.argv[3])
data = json.loads(sys.argv[4])
count, size, cores = int(sys.argv[5]), int(sys.argv[6]), sys.argv[7]
runs = [b for b in data["benchmarks"] if b.get("run_type") == "iteration"]
for b in runs:
    if b.get("error_occurred"):
        sys.exit(f"{b['run_name']}: {b.get('error_message')}")
ours = min(b["real_time"] for b in runs)
print(f"{count} files, {size / 2**20:.0f} MiB, {cores} logical processors, page cache warm")
print(f"{'':44}{'ms':>9}{'GB/s':>8}{'/ ours':>9}")
for name, t in [("ours (CheckFileIntegrity)", ours), ("b3sum, one process", one),
                (f"xargs -P{cores} -n32 b3sum", par),
                (f"xargs -P{cores} -n32 b3sum --num-threads 1", par1)]:
    print(f"{name:44}{t:9.1f}{size / t / 1e6:8.2f}{t / ours:9.2f}")
PY
