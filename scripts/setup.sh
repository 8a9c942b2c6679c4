#!/usr/bin/env bash
# Installs everything the build, the tests and the benchmarks need on a Debian 12 machine.
# Idempotent: when every package is already present it only checks and returns.
set -euo pipefail

packages=(
  cmake ninja-build g++ clang libclang-rt-14-dev pkg-config
  libssl-dev libbrotli-dev libarchive-dev nlohmann-json3-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  qt6-base-dev qt6-image-formats-plugins libgl-dev
  python3 python3-fonttools xvfb xauth x11-utils
  b3sum brotli openssl jq time
  g++-mingw-w64-x86-64
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done

sudo_cmd=()
[ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)

if [ ${#missing[@]} -gt 0 ]; then
  echo "setup: installing ${missing[*]}"
  "${sudo_cmd[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -qq
  "${sudo_cmd[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

# The BLAKE3 C sources (with their SIMD assembly) ship inside librust-blake3-dev. Only the
# sources are needed, not the Rust packages it depends on, so the .deb is unpacked locally.
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
blake3_dir="$root/third_party/blake3"
if [ ! -f "$blake3_dir/c/blake3.c" ]; then
  tmp=$(mktemp -d)
  (cd "$tmp" && apt-get download librust-blake3-dev >/dev/null 2>&1 || {
     "${sudo_cmd[@]}" apt-get update -qq && apt-get download librust-blake3-dev >/dev/null; })
  dpkg -x "$tmp"/librust-blake3-dev_*.deb "$tmp/x"
  src=$(find "$tmp/x/usr/share/cargo/registry" -maxdepth 1 -type d -name 'blake3-*' | head -n 1)
  mkdir -p "$blake3_dir"
  rm -rf "$blake3_dir/c"
  cp -r "$src/c" "$blake3_dir/c"
  rm -rf "$tmp"
fi
command -v npm >/dev/null || { echo "setup: npm is missing (needed for the branding font)"; exit 1; }
echo "setup: ok"
