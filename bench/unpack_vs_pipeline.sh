#!/usr/bin/env bash
# Unpacking a realistic package side by side with the peer tools, in one run:
#   brotli -d alone to /dev/null (the decoding floor), brotli -d | tar -x, the encrypted pipeline
#   openssl enc -d -aes-256-cbc -K … -iv … | brotli -d | tar -x, ours on the plain and on the
#   encrypted package, and ours updating an already up-to-date folder.
# Prints the best of RUNS runs (default 3) per tool, throughput of unpacked data, the ratios, and
# the peak resident memory of ours (from /usr/bin/time -v).
# Usage: bench/unpack_vs_pipeline.sh [dataset dir] [build dir]
#   dataset dir: made by gen_dataset.sh SIZE_MB NFILES DIR (default /work/benchdata/pkg1g); the
#                unpacked copies go to DIR/unpack-*, outside the repository.
#   build dir:   default build-bench, configured as Release if new.
set -euo pipefail
repo="$(cd "$(dirname "$0")/.." && pwd)"
data="${1:-/work/benchdata/pkg1g}"
build="${2:-$repo/build-bench}"
runs="${RUNS:-3}"
password="bench package password"
ivstring="bench package iv"

[[ -f "$data/pkg.tar.br" && -f "$data/dataset.json" ]] || { echo "no dataset in $data (see gen_dataset.sh)" >&2; exit 2; }
if [[ ! -f "$build/CMakeCache.txt" ]]; then
  cmake -S "$repo" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
fi
cmake --build "$build" --target bench_unpack >/dev/null
tool="$build/bench/package/bench_unpack"

# The package encrypted as the bootstrapper expects it (key and IV derived from the password).
read -r key iv < <("$tool" keyiv "$password" "$ivstring")
encrypted="$data/pkg.tar.br.pkgaes"
if [[ ! -f "$encrypted" || "$encrypted" -ot "$data/pkg.tar.br" ]]; then
  openssl enc -aes-256-cbc -K "$key" -iv "$iv" -in "$data/pkg.tar.br" -out "$encrypted"
fi
bytes=$(jq '.package.tar_bytes' "$data/dataset.json")
out="$data/unpack-bench"

fresh() { rm -rf "$out"; mkdir -p "$out"; sync; }

# Wall time in milliseconds of one run of "$@" (after `fresh` when the tool writes).
time_ms() {
  local start end
  start=$(date +%s%N)
  "$@"
  end=$(date +%s%N)
  echo $(((end - start) / 1000000))
}

best_of() { # name writes(0/1) command...
  local name=$1 writes=$2
  shift 2
  local best=
  for ((i = 0; i < runs; i++)); do
    [[ $writes == 1 ]] && fresh
    local t
    t=$(time_ms "$@")
    if [[ -z $best || $t -lt $best ]]; then best=$t; fi
  done
  printf '%s %s\n' "$name" "$best"
}

brotli_only() { brotli -d -c "$data/pkg.tar.br" >/dev/null; }
pipeline_plain() { brotli -d -c "$data/pkg.tar.br" | tar -x -C "$out"; }
pipeline_aes() { openssl enc -d -aes-256-cbc -K "$key" -iv "$iv" -in "$encrypted" | brotli -d | tar -x -C "$out"; }
ours_plain() { "$tool" unpack "$data/pkg.tar.br" "$out"; }
ours_aes() { "$tool" unpack "$encrypted" "$out" "$password" "$ivstring"; }
ours_update() { "$tool" update "$encrypted" "$out" "$password" "$ivstring"; }

results=$(
  best_of brotli_alone 0 brotli_only
  best_of pipeline_plain 1 pipeline_plain
  best_of pipeline_aes 1 pipeline_aes
  best_of ours_plain 1 ours_plain
  best_of ours_aes 1 ours_aes
  fresh; ours_aes
  best_of ours_update_uptodate 0 ours_update
)

peak_kb() { /usr/bin/time -v "$@" 2>&1 >/dev/null | awk -F': ' '/Maximum resident set size/ {print $2}'; }
fresh; rss_plain=$(peak_kb "$tool" unpack "$data/pkg.tar.br" "$out")
fresh; rss_aes=$(peak_kb "$tool" unpack "$encrypted" "$out" "$password" "$ivstring")
rss_update=$(peak_kb "$tool" update "$encrypted" "$out" "$password" "$ivstring")
rm -rf "$out"

echo "dataset: $(jq -c '{files, bytes, package: .package | {br_bytes, ratio_tar_to_br}}' "$data/dataset.json"), best of $runs"
echo "$results" | awk -v bytes="$bytes" '
  { ms[$1] = $2; order[++n] = $1 }
  END {
    for (i = 1; i <= n; i++) printf "%-22s %8d ms %8.1f MB/s\n", order[i], ms[order[i]], bytes / 1e6 / (ms[order[i]] / 1000)
    printf "ratio ours_aes / brotli_alone speed:     %.2f\n", ms["brotli_alone"] / ms["ours_aes"]
    printf "ratio ours_plain / brotli_alone speed:   %.2f\n", ms["brotli_alone"] / ms["ours_plain"]
    printf "ratio ours_aes / pipeline_aes speed:     %.2f\n", ms["pipeline_aes"] / ms["ours_aes"]
    printf "ratio ours_plain / pipeline_plain speed: %.2f\n", ms["pipeline_plain"] / ms["ours_plain"]
    printf "ratio update (up to date) / fresh unpack time: %.2f\n", ms["ours_update_uptodate"] / ms["ours_aes"]
  }'
echo "peak RSS: ours_plain ${rss_plain} KB, ours_aes ${rss_aes} KB, update ${rss_update} KB"
