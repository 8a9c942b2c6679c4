#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each for a short, bounded time.
# Usage: scripts/fuzz.sh [seconds per target, default 60]
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
seconds=${1:-60}
build="$root/build-fuzz"
bash "$root/scripts/setup.sh"
CC=clang CXX=clang++ cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DBOOTSTRAPPER_FUZZ=ON -DBOOTSTRAPPER_BUILD_BENCH=OFF -DBOOTSTRAPPER_BUILD_APP=OFF >/dev/null
targets=()
for src in "$root"/tests/fuzz/fuzz_*.cpp; do
  [ -f "$src" ] && targets+=("$(basename "$src" .cpp)")
done
[ ${#targets[@]} -gt 0 ] || { echo "fuzz: no targets"; exit 0; }
cmake --build "$build" --parallel "$(nproc)" --target "${targets[@]}"
for t in "${targets[@]}"; do
  corpus="$build/corpus/$t"
  mkdir -p "$corpus"
  seeds="$root/tests/fuzz/seeds/$t"
  [ -d "$seeds" ] || seeds=
  echo "fuzz: $t for ${seconds}s"
  # Tested by `if`, so that set -e does not end the script before the failure is reported.
  if ! (cd "$build" && "./tests/fuzz/$t" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
        -print_final_stats=1 "$corpus" $seeds 2>&1 | tail -n 40); then
    echo "fuzz: $t found a failure (its output above; the reproducer is in $build)"
    exit 1
  fi
done
