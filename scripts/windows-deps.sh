#!/usr/bin/env bash
# Cross-builds the Windows dependencies from Debian's own source packages with MinGW-w64 and
# installs them into one prefix under $HOME/.cache/bootstrapper-win/<key>. What is built and how
# is the recipe, scripts/windows-deps-recipe.sh; the key hashes the source package versions and
# that recipe, so a second run on the same machine finds the prefix ready and returns at once.
# Where a prebuilt prefix of exactly that recipe and those versions lies ready (a folder with
# SHA256SUMS and the archives it lists, $BOOTSTRAPPER_WIN_PREBUILT, by default ../shared/windows-deps
# beside the project), it is checked against its checksum and unpacked instead of building.
# Prints the prefix as the last line of its output. Called by scripts/windows.sh, which installs
# the compilers and dpkg-dev first.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
recipe="$root/scripts/windows-deps-recipe.sh"
jobs=${BOOTSTRAPPER_JOBS:-$(nproc)}
[ "$jobs" -le 8 ] || jobs=8
cache_root=${BOOTSTRAPPER_WIN_CACHE:-$HOME/.cache/bootstrapper-win}
prebuilt_dir=${BOOTSTRAPPER_WIN_PREBUILT:-$root/../shared/windows-deps}
# Prebuilt archives, each with the key of the recipe and source versions it was built from.
declare -A prebuilt_keys=([750880a3dc164c4a.tar.xz]=86411d36c19cfa44)
# shellcheck source=windows-deps-recipe.sh
source "$recipe"

log() { echo "windows-deps: $*" >&2; }

# The source package versions come from deb-src entries for the machine's own main suite: the
# address its packages come from (and its -updates suite where it uses one).
sources_list=/etc/apt/sources.list.d/bootstrapper-src.sources
add_source_entries() {
  local codename uri suites
  codename=$(. /etc/os-release && echo "${VERSION_CODENAME:-}")
  uri=$(apt-get indextargets --no-release-info --format '$(REPO_URI)' 'Target-Of: deb' \
          "Release: $codename" 'Component: main' | head -n 1)
  if [ -z "$codename" ] || [ -z "$uri" ]; then
    log "no apt entry for the main suite '$codename' to take the source packages from"
    exit 1
  fi
  suites=$(apt-get indextargets --no-release-info --format '$(RELEASE)' 'Target-Of: deb' \
             "Repo-URI: $uri" 'Component: main' | grep -xE "$codename(-updates)?" | sort -u | xargs)
  printf 'Types: deb-src\nURIs: %s\nSuites: %s\nComponents: main\n' "$uri" "$suites" >"$sources_list"
  apt-get -o DPkg::Lock::Timeout=900 update -qq
}
[ -f "$sources_list" ] || add_source_entries
source_version() {
  apt-cache showsrc --only-source "$1" 2>/dev/null | awk '/^Version:/ {print $2}' | sort -V | tail -n 1
}
versions=()
for p in "${packages[@]}"; do
  v=$(source_version "$p")
  if [ -z "$v" ]; then
    apt-get -o DPkg::Lock::Timeout=900 update -qq
    v=$(source_version "$p")
  fi
  [ -n "$v" ] || { log "no source package for $p"; exit 1; }
  versions+=("$p=$v")
done

key=$( { printf '%s\n' "${versions[@]}"; cat "$recipe"; } | sha256sum | cut -c1-16)
prefix="$cache_root/$key"
if [ -f "$prefix/.complete" ]; then
  log "cached in $prefix"
  echo "$prefix"
  exit 0
fi

# Unpacks the prebuilt archive of this key into the prefix, when there is one and it matches its
# checksum. Its files name the folder it was built in (toolchain, pkg-config and Qt's files):
# they are pointed at the prefix.
unpack_prebuilt() {
  local archive=
  for a in "${!prebuilt_keys[@]}"; do
    [ "${prebuilt_keys[$a]}" != "$key" ] || archive=$a
  done
  [ -n "$archive" ] && [ -f "$prebuilt_dir/$archive" ] && [ -f "$prebuilt_dir/SHA256SUMS" ] || return 1
  if ! (cd "$prebuilt_dir" && grep -F "  $archive" SHA256SUMS | sha256sum --check --status); then
    log "$prebuilt_dir/$archive does not match its checksum: building from source"
    return 1
  fi
  local unpacked="$cache_root/unpack-$key"
  rm -rf "$unpacked" "$prefix"
  mkdir -p "$unpacked"
  tar xJf "$prebuilt_dir/$archive" -C "$unpacked"
  local folder built_in
  folder=$(find "$unpacked" -mindepth 1 -maxdepth 1 -type d)
  built_in=$(sed -n 's/^set(CMAKE_FIND_ROOT_PATH [^ ]* "\(.*\)")$/\1/p' "$folder/mingw-toolchain.cmake")
  [ -n "$built_in" ] && [ -f "$folder/.complete" ] || { log "$archive is no complete prefix"; return 1; }
  grep -rlIF "$built_in" "$folder" | FROM=$built_in TO=$prefix xargs -r perl -pi -e 's/\Q$ENV{FROM}\E/$ENV{TO}/g'
  mv "$folder" "$prefix"
  rm -rf "$unpacked"
  log "unpacked the prebuilt $archive into $prefix"
}
if unpack_prebuilt; then
  echo "$prefix"
  exit 0
fi

# A prefix left by a failed run keeps the steps it finished (each leaves a stamp).
log "building into $prefix (${versions[*]})"
work="$cache_root/work-$key"
rm -rf "$work"
mkdir -p "$prefix" "$work/src" "$work/logs"
recipe_setup
(cd "$work/src" && for v in "${versions[@]}"; do
   apt-get -o APT::Sandbox::User=root source --download-only --only-source "$v" >/dev/null
 done)

# run_step <name>: runs build_<name> with its output in a log file, once per prefix. Never call
# it in a condition ("if", "||", "&&"): errexit, which ends a step at its first failing command,
# is switched off there even inside subshells.
run_step() {
  [ ! -f "$prefix/.step-$1" ] || return 0
  local start=$SECONDS rc=0
  ( "build_$1" ) >"$work/logs/$1.log" 2>&1 &
  wait $! || rc=$?
  if [ $rc -ne 0 ]; then
    log "$1 FAILED (last lines of $work/logs/$1.log):"
    tail -n 40 "$work/logs/$1.log" >&2
    exit 1
  fi
  touch "$prefix/.step-$1"
  log "$1 done in $((SECONDS - start)) s"
}

# Qt is the long pole; the small libraries build one after the other beside it.
start=$SECONDS
( run_step qtbase; run_step qtimageformats ) & qt_pid=$!
( for step in nlohmann_json googletest brotli openssl libarchive; do run_step "$step"; done ) & small_pid=$!
failed=0
wait "$small_pid" || failed=1
wait "$qt_pid" || failed=1
[ $failed -eq 0 ] || { log "failed; logs in $work/logs"; exit 1; }

rm -rf "$work"
touch "$prefix/.complete"
log "all built in $((SECONDS - start)) s"
echo "$prefix"
