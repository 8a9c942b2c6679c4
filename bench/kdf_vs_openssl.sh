#!/usr/bin/env bash
# The metadata key derivation (PBKDF2-HMAC-SHA3-512, 600000 iterations, 32 bytes) side by side:
# ours (bench_kdf), OpenSSL's PKCS5_PBKDF2_HMAC in the same process, the `openssl kdf` command,
# the floor of 2 x 600000 bare Keccak-f[1600] permutations (ours), and as many permutations run by
# OpenSSL's SHA3-512 (its assembly Keccak). Prints the best of RUNS runs (default 5; the least
# disturbed one on a shared machine) and the ratios.
# Usage: bench/kdf_vs_openssl.sh [build dir] (default: build-bench, configured as Release if new).
set -euo pipefail
repo="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$repo/build-bench}"
runs="${RUNS:-5}"
password="BenchmarkPassword-0123456789-abcdefghijklmnopqrstu"
salt_hex="000102030405060708090a0b0c0d0e0f"

if [[ ! -f "$build/CMakeCache.txt" ]]; then
  cmake -S "$repo" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
fi
cmake --build "$build" --target bench_kdf >/dev/null
bench="$build/bench/kdf/bench_kdf"

openssl_kdf() {
  openssl kdf -keylen 32 -kdfopt digest:SHA3-512 -kdfopt "pass:$password" \
    -kdfopt "hexsalt:$salt_hex" -kdfopt "iter:$1" PBKDF2
}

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

kdf_ms=$(best_ms openssl_kdf 600000)
startup_ms=$(best_ms openssl_kdf 1)
json=$("$bench" --benchmark_repetitions="$runs" --benchmark_format=json 2>/dev/null)

python3 - "$kdf_ms" "$startup_ms" "$json" <<'PY'
import json, sys
kdf, startup = float(sys.argv[1]), float(sys.argv[2])
data = json.loads(sys.argv[3])
best = {}
for b in data["benchmarks"]:
    if b.get("error_occurred"):
        sys.exit(f"{b['run_name']}: {b.get('error_message')}")
    if b.get("run_type") == "iteration":
        name = b["run_name"].split("/min_time")[0]
        best[name] = min(best.get(name, b["real_time"]), b["real_time"])
ours, pkcs5, floor = best["kdf/ours"], best["kdf/openssl_pkcs5"], best["kdf/floor_2x600000_keccak"]
sha3 = best["kdf/openssl_sha3_1200000_blocks"]
print(f"{'':34}{'ms':>9}{'/ openssl kdf':>15}{'/ floor':>9}")
for name, t in [("ours (Pbkdf2HmacSha3_512)", ours), ("OpenSSL PKCS5_PBKDF2_HMAC", pkcs5),
                ("openssl kdf command", kdf), ("floor: 2x600000 Keccak-f[1600]", floor),
                ("same in OpenSSL's SHA3-512", sha3)]:
    print(f"{name:34}{t:9.1f}{t / kdf:15.2f}{t / floor:9.2f}")
print(f"(openssl kdf with 1 iteration, i.e. its start-up: {startup:.1f} ms)")
PY
