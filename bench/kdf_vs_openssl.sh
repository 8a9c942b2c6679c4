#!/usr/bin/env bash
# The metadata key derivation (PBKDF2-HMAC-SHA3-512, 600000 iterations, 32 bytes) side by side:
# ours (bench_kdf), OpenSSL's PKCS5_PBKDF2_HMAC in the same process, the `openssl kdf` command,
# the floor of 2 x 600000 bare Keccak-f[1600] permutations (ours), and as many permutations run by
# OpenSSL's SHA3-512 (its assembly Keccak). Times are CPU times (user + system), the best of RUNS
# runs (default 5), so that other work on a shared machine disturbs them least.
# Usage: bench/kdf_vs_openssl.sh [build dir] (default: build-bench, configured as Release if new).
set -euo pipefail
repo="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$repo/build-bench}"
runs="${RUNS:-5}"

if [[ ! -f "$build/CMakeCache.txt" ]]; then
  cmake -S "$repo" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
fi
cmake --build "$build" --target bench_kdf >/dev/null

python3 - "$build/bench/kdf/bench_kdf" "$runs" <<'PY'
import json, resource, subprocess, sys

bench, runs = sys.argv[1], int(sys.argv[2])
password = "BenchmarkPassword-0123456789-abcdefghijklmnopqrstu"  # the same as in bench_kdf
salt_hex = "000102030405060708090a0b0c0d0e0f"

def openssl_kdf_ms(iterations):
    """Best CPU time of `openssl kdf`, in milliseconds."""
    best = None
    for _ in range(runs):
        before = resource.getrusage(resource.RUSAGE_CHILDREN)
        subprocess.run(["openssl", "kdf", "-keylen", "32", "-kdfopt", "digest:SHA3-512",
                        "-kdfopt", f"pass:{password}", "-kdfopt", f"hexsalt:{salt_hex}",
                        "-kdfopt", f"iter:{iterations}", "PBKDF2"],
                       check=True, capture_output=True)
        after = resource.getrusage(resource.RUSAGE_CHILDREN)
        ms = 1000 * (after.ru_utime + after.ru_stime - before.ru_utime - before.ru_stime)
        best = ms if best is None else min(best, ms)
    return best

kdf = openssl_kdf_ms(600000)
startup = openssl_kdf_ms(1)
# bench_kdf itself refuses to time our derivation unless its key equals OpenSSL's.
report = json.loads(subprocess.run([bench, f"--benchmark_repetitions={runs}",
                                    "--benchmark_format=json"], check=True,
                                   capture_output=True, text=True).stdout)
best = {}
for b in report["benchmarks"]:
    if b.get("error_occurred"):
        sys.exit(f"{b['run_name']}: {b.get('error_message')}")
    if b.get("run_type") == "iteration":
        name = b["run_name"].split("/min_time")[0]
        best[name] = min(best.get(name, b["cpu_time"]), b["cpu_time"])

floor = best["kdf/floor_2x600000_keccak"]
rows = [("ours (Pbkdf2HmacSha3_512)", best["kdf/ours"]),
        ("OpenSSL PKCS5_PBKDF2_HMAC", best["kdf/openssl_pkcs5"]),
        ("openssl kdf command", kdf),
        ("floor: 2x600000 Keccak-f[1600]", floor),
        ("same in OpenSSL's SHA3-512", best["kdf/openssl_sha3_1200000_blocks"])]
print(f"{'CPU time, best of ' + str(runs):34}{'ms':>9}{'/ openssl kdf':>15}{'/ floor':>9}")
for name, t in rows:
    print(f"{name:34}{t:9.1f}{t / kdf:15.2f}{t / floor:9.2f}")
print(f"(openssl kdf with 1 iteration, i.e. its start-up: {startup:.1f} ms)")
PY
