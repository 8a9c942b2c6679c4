#!/usr/bin/env bash
# One run that compares the bootstrapper with its peer tools, round by round, on generated data.
#
# Usage: bench/compare.sh [options] SIZE_MB NFILES [SMALL_MB SMALL_NFILES]
#   SIZE_MB NFILES            the main data set (../shared/bench/gen_dataset.sh SIZE_MB NFILES)
#   SMALL_MB SMALL_NFILES     the many-small-files data set (default: SIZE_MB/2 and 10 x NFILES)
#   --shared DIR              the shared folder holding bench/gen_dataset.sh (default: ../shared
#                             beside the repository, or beside its main checkout)
#   --work DIR                where data sets, games and unpacked copies go (default
#                             ${TMPDIR:-/tmp}/bs-compare); data sets are kept and reused
#   --build DIR               the Release build folder (default build-bench in the repository)
#   --rounds N                rounds (default 5); every contender runs once per round
#   --only LIST               comma-separated measures to run (default all; see compare_rounds.py)
# Builds Release, makes the data, prepares the packages and sample games, then hands over to
# compare_rounds.py, which runs the rounds and prints median ratios with their spread, wall and CPU
# time, and the load average of every round. Not part of CI: speed is never asserted in tests.
set -euo pipefail
repo="$(cd "$(dirname "$0")/.." && pwd)"
work="${TMPDIR:-/tmp}/bs-compare"
build="$repo/build-bench"
rounds=5
only=""
shared=""
args=()
while [[ $# -gt 0 ]]; do
  case "$1" in
    --shared) shared="$2"; shift 2 ;;
    --work) work="$2"; shift 2 ;;
    --build) build="$2"; shift 2 ;;
    --rounds) rounds="$2"; shift 2 ;;
    --only) only="$2"; shift 2 ;;
    -h|--help) sed -n '2,17p' "$0"; exit 0 ;;
    *) args+=("$1"); shift ;;
  esac
done
[[ ${#args[@]} -eq 2 || ${#args[@]} -eq 4 ]] || { sed -n '2,17p' "$0" >&2; exit 2; }
size_mb=${args[0]} nfiles=${args[1]}
small_mb=${args[2]:-$((size_mb / 2))} small_nfiles=${args[3]:-$((nfiles * 10))}

# The shared folder: given, or ../shared beside this checkout, or beside the main checkout when
# this is a linked worktree.
if [[ -z "$shared" ]]; then
  for candidate in "$repo/../shared" \
      "$(git -C "$repo" rev-parse --path-format=absolute --git-common-dir 2>/dev/null)/../../shared"; do
    [[ -f "$candidate/bench/gen_dataset.sh" ]] && { shared="$candidate"; break; }
  done
fi
gen="${shared:+$shared/bench/gen_dataset.sh}"
if [[ -z "$gen" || ! -f "$gen" ]]; then
  echo "compare: gen_dataset.sh not found (looked in ../shared/bench beside the repository); pass --shared DIR" >&2
  exit 2
fi
for tool in brotli openssl b3sum jq tar xargs python3 Xvfb; do
  command -v "$tool" >/dev/null || { echo "compare: $tool is missing (scripts/setup.sh installs it)" >&2; exit 2; }
done
cores=$(nproc)
log() { echo "compare: $(date +%T) $*" >&2; }

log "building Release in $build"
[[ -f "$build/CMakeCache.txt" ]] || cmake -S "$repo" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" --parallel "$cores" --target bootstrapper write_sample_game sample_game_runtime \
  bench_unpack verify_bench >/dev/null
unpack="$build/bench/package/bench_unpack"

mkdir -p "$work"
work="$(cd "$work" && pwd)"
# A data set is made once per size and file count, then reused.
dataset() {
  local dir="$work/data-$1-$2"
  if [[ ! -f "$dir/dataset.json" ]]; then
    log "making data set $1 MB, $2 files (brotli at quality 9 is slow: about 11 min per GB)"
    bash "$gen" "$1" "$2" "$dir" >&2
  fi
  echo "$dir"
}
main=$(dataset "$size_mb" "$nfiles")
small=$(dataset "$small_mb" "$small_nfiles")

# Packages as the bootstrapper reads them: encrypted with the key and IV its package password gives.
password="bench package password" ivtext="bench package iv"
read -r key iv < <("$unpack" keyiv "$password" "$ivtext")
encrypt() { [[ "$2" -nt "$1" ]] || openssl enc -aes-256-cbc -K "$key" -iv "$iv" -in "$1" -out "$2"; }
encrypt "$main/pkg.tar.br" "$main/pkg.tar.br.pkgaes"
encrypt "$small/pkg.tar.br" "$small/pkg.tar.br.pkgaes"

# The main data set's files again as four packages that take the same time to decode. Kinds of
# file (by extension) differ widely in decoding cost per byte (stored incompressible media against
# Huffman-coded text), so each kind's cost is measured once on a sample of its files compressed as
# the packages are; then, largest cost first, each file goes to the package with the least cost so
# far, and each package holds its files in name order. Equal bytes, or equal bytes of each kind,
# would leave one package with most of the work (one large file of a costly kind), which caps
# every tool's speed-up, not just ours.
quarters="$main/quarters"
quality=${BROTLI_QUALITY:-9} window=${BROTLI_WINDOW:-24}
if [[ ! -f "$quarters/done-by-cost" ]]; then
  log "splitting the main data set into four packages of equal decoding cost"
  rm -rf "$quarters" && mkdir -p "$quarters/kinds"
  (cd "$main" && find data -type f -printf '%s %p\n') | awk '
    { kind = $2; sub(/.*\//, "", kind); if (!sub(/.*\./, "", kind)) kind = "-"; print kind, $1, $2 }' |
    sort -k2,2nr >"$quarters/files"
  for kind in $(cut -d' ' -f1 "$quarters/files" | sort -u); do
    (awk -v kind="$kind" '$1 == kind { print $3 }' "$quarters/files" | (cd "$main" && xargs cat) 2>/dev/null |
       head -c 24000000 >"$quarters/kinds/$kind" || true  # head stops reading once it has enough
     brotli -q "$quality" -w "$window" -c "$quarters/kinds/$kind" >"$quarters/kinds/$kind.br") &
  done
  wait
  for kind in $(cut -d' ' -f1 "$quarters/files" | sort -u); do
    sample="$quarters/kinds/$kind"
    times=$(for _ in 1 2 3 4 5; do
      start=$(date +%s%N); brotli -d -c "$sample.br" >/dev/null; echo $(($(date +%s%N) - start)); done | sort -n)
    echo "$kind $(echo "$times" | sed -n 3p) $(stat -c %s "$sample")"
  done >"$quarters/cost-per-kind"
  awk 'NR == FNR { per_byte[$1] = $2 / $3; next } { printf "%.0f %s\n", per_byte[$1] * $2, $3 }' \
    "$quarters/cost-per-kind" "$quarters/files" | sort -k1,1nr | awk -v dir="$quarters" '
    { best = 0; for (i = 1; i < 4; i++) if (load[i] < load[best]) best = i
      load[best] += $1; print $2 > (dir "/list" best) }
    END { for (i = 0; i < 4; i++) printf "package %d: decoding cost %.0f ms\n", i, load[i] / 1e6 }' >&2
  rm -rf "$quarters/kinds"
  for i in 0 1 2 3; do
    sort -o "$quarters/list$i" "$quarters/list$i" # in name order, as tar packs a folder
    (tar --format=pax --pax-option='atime:=0,ctime:=0' --sort=name --mtime=@0 --owner=0 --group=0 \
         --numeric-owner -C "$main" -cf - -T "$quarters/list$i" |
       brotli -q "$quality" -w "$window" -c >"$quarters/pkg$i.tar.br" &&
       encrypt "$quarters/pkg$i.tar.br" "$quarters/pkg$i.tar.br.pkgaes") &
  done
  wait
  touch "$quarters/done-by-cost"
fi

# Sample games: one with the main data set in a lasting cache (start with an up-to-date cache),
# one small one for the clean-up run and the waiting window.
games="$work/games"
if [[ ! -f "$games/done-$size_mb-$nfiles" || "$games/big/bootstrapper" -ot "$build/bootstrapper/bootstrapper" ]]; then
  log "writing the sample games"
  rm -rf "$games" && mkdir -p "$games"
  "$build/tools/sample_game/write_sample_game" "$games/big" --permanent "Bench/Game" --name "Bench Big" \
    --data "$main/data" >&2
  "$build/tools/sample_game/write_sample_game" "$games/small" --permanent "Bench/Small" --name "Bench Small" >&2
  touch "$games/done-$size_mb-$nfiles"
fi

log "running $rounds rounds"
python3 "$repo/bench/compare_rounds.py" --rounds "$rounds" --only "$only" --work "$work" \
  --main "$main" --small "$small" --quarters "$quarters" --games "$games" --unpack "$unpack" \
  --verify "$build/bench/core/verify_bench" --key "$key" --iv "$iv" --password "$password" \
  --ivtext "$ivtext"
