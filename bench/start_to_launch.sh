#!/usr/bin/env bash
# Start to launch on an up-to-date permanent cache with cache checking on, side by side with the
# floor it is held to: the manifest's and the catalog's key derivations (`openssl kdf`, PBKDF2-
# HMAC-SHA3-512, 600000 iterations, twice) plus b3sum over the cache's files (the faster of one
# `b3sum` over every file and `xargs -P$(nproc) -n32 b3sum --num-threads 1`). All run from a warm
# page cache, taking turns. Prints the best of RUNS rounds (default 5) and the ratios.
# Usage: bench/start_to_launch.sh [SIZE_MB] [build dir]
#   SIZE_MB: size of the game data (default 1024); the files come from ../shared/bench/gen_files.py
#            when it is there, else from random bytes.
#   build dir: default build-bench-app, configured as Release if new.
set -euo pipefail
repo="$(cd "$(dirname "$0")/.." && pwd)"
size_mb="${1:-1024}"
build="${2:-$repo/build-bench-app}"
runs="${RUNS:-5}"
cores="$(nproc)"

if [[ ! -f "$build/CMakeCache.txt" ]]; then
  cmake -S "$repo" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
fi
cmake --build "$build" --target bootstrapper write_sample_game sample_game_runtime start_to_launch_bench >/dev/null

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir -p "$work"/{home,tmp,common,run}
chmod 700 "$work/run"
export HOME="$work/home" TMPDIR="$work/tmp" XDG_RUNTIME_DIR="$work/run" XDG_DATA_DIRS="$work/common"
export XDG_DATA_HOME="$work/home/.local/share" QT_QPA_PLATFORM=offscreen LANG=C.UTF-8
export SAMPLE_GAME_REPORT="$work/report.txt"
unset DISPLAY WAYLAND_DISPLAY LC_ALL LC_MESSAGES

echo "start_to_launch: $(date +%T) writing ${size_mb} MB of game data" >&2
gen="$repo/../shared/bench/gen_files.py"
if [[ -f "$gen" ]]; then
  python3 "$gen" "$size_mb" $((size_mb * 3)) "$work/data" >/dev/null
else
  mkdir -p "$work/data"
  for ((i = 0; i < size_mb; i++)); do head -c 1048576 /dev/urandom >"$work/data/file$i.bin"; done
fi
"$build/tools/sample_game/write_sample_game" "$work/game" --permanent "Bench/Game" --data "$work/data" >&2
rm -rf "$work/data"
cache="$work/common/Bench/Game"
echo "start_to_launch: $(date +%T) building the cache" >&2
"$work/game/bootstrapper" --prebuild >/dev/null
"$work/game/bootstrapper" >"$work/warm.out"  # a checked start: warms the page cache
[[ -f "$SAMPLE_GAME_REPORT" ]] || { echo "start_to_launch: the game was not launched" >&2; exit 1; }
if grep -q "CachePrep error" "$work/warm.out"; then cat "$work/warm.out" >&2; exit 1; fi

(cd "$cache/GameData" && find . -type f -printf '%P\0' | sort -z) >"$work/files"
count=$(tr -cd '\0' <"$work/files" | wc -c)
bytes=$(cd "$cache/GameData" && xargs -0 stat -c %s <"$work/files" | awk '{s += $1} END {print s}')

kdf() {
  openssl kdf -keylen 32 -kdfopt digest:SHA3-512 -kdfopt pass:benchmark-password \
    -kdfopt hexsalt:000102030405060708090a0b0c0d0e0f -kdfopt iter:600000 PBKDF2 >/dev/null
}
kdfs() { kdf; kdf; }
b3sum_one() { (cd "$cache/GameData" && xargs -0 b3sum <"$work/files" >/dev/null); }
b3sum_parallel() { (cd "$cache/GameData" && xargs -0 -P"$cores" -n32 b3sum --num-threads 1 <"$work/files" >/dev/null); }
us_of() {
  local start end
  start=$(date +%s%N)
  "$@"
  end=$(date +%s%N)
  echo $(((end - start) / 1000))
}
# The contenders take turns in every round, so that a busy machine slows them alike.
: >"$work/times"
for ((i = 0; i < runs; i++)); do
  kdf_us=$(us_of kdfs)
  one_us=$(us_of b3sum_one)
  par_us=$(us_of b3sum_parallel)
  json=$(BS_BENCH_GAME="$work/game" BS_BENCH_REPORT="$SAMPLE_GAME_REPORT" \
    "$build/bench/app/start_to_launch_bench" --benchmark_format=json 2>/dev/null)
  ours_us=$(python3 -c 'import json, sys
b = [b for b in json.loads(sys.argv[1])["benchmarks"] if b.get("run_type") == "iteration"][0]
sys.exit(b["error_message"]) if b.get("error_occurred") else print(round(b["real_time"] * 1000))' "$json")
  echo "$ours_us $kdf_us $one_us $par_us" >>"$work/times"
done

python3 - "$work/times" "$count" "$bytes" "$cores" <<'PY'
import sys
rows = [list(map(int, line.split())) for line in open(sys.argv[1])]
count, size, cores = int(sys.argv[2]), int(sys.argv[3]), sys.argv[4]
best = lambda column: min(r[column] for r in rows) / 1000
ours, kdfs, one, par = best(0), best(1), best(2), best(3)
floor = min(r[1] + min(r[2], r[3]) for r in rows) / 1000
print(f"cache of {count} files, {size / 2**20:.0f} MiB, {cores} logical processors, page cache warm, "
      f"best of {len(rows)} rounds")
print(f"{'':58}{'ms':>9}{'/ floor':>9}")
for name, t in [("bootstrapper, start to game launch (cache checked)", ours),
                ("floor: key derivations + the faster b3sum", floor),
                ("  2 x openssl kdf PBKDF2-HMAC-SHA3-512, 600000 iter.", kdfs),
                ("  b3sum, one process over every file", one),
                (f"  xargs -P{cores} -n32 b3sum --num-threads 1", par)]:
    print(f"{name:58}{t:9.1f}{t / floor:9.2f}")
PY
