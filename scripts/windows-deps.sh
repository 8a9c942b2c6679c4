#!/usr/bin/env bash
# Cross-builds the Windows dependencies from Debian's own source packages with MinGW-w64 and
# installs them into one prefix under $HOME/.cache/bootstrapper-win/<key>. The key hashes the
# source package versions and this script (build steps, options and the toolchain below), so a
# second run on the same machine finds the prefix ready and returns at once.
# Prints the prefix as the last line of its output. Called by scripts/windows.sh, which installs
# the compilers and dpkg-dev first.
#
# What is built: OpenSSL 3 (libcrypto, static), Brotli (static), libarchive (static, every
# optional library off: the bootstrapper reads plain tar itself), GoogleTest, nlohmann-json
# (headers), Qt 6 base (shared: Core, Gui, Widgets, the Windows platform plugin and the ICO
# image plugin) and Qt's WebP image plugin (with the libwebp that qtimageformats bundles).
set -euo pipefail

jobs=${BOOTSTRAPPER_JOBS:-$(nproc)}
[ "$jobs" -le 8 ] || jobs=8
cache_root=${BOOTSTRAPPER_WIN_CACHE:-$HOME/.cache/bootstrapper-win}
triple=x86_64-w64-mingw32
packages=(openssl brotli libarchive googletest nlohmann-json3 qt6-base qt6-imageformats)

log() { echo "windows-deps: $*" >&2; }

# The source package versions come from the deb-src lines of Debian's main suite.
sources_list=/etc/apt/sources.list.d/bootstrapper-src.sources
if [ ! -f "$sources_list" ]; then
  cat > "$sources_list" <<'EOF'
Types: deb-src
URIs: http://deb.debian.org/debian
Suites: bookworm bookworm-updates
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
EOF
  apt-get -o DPkg::Lock::Timeout=900 update -qq
fi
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

key=$( { printf '%s\n' "${versions[@]}"; cat "${BASH_SOURCE[0]}"; } | sha256sum | cut -c1-16)
prefix="$cache_root/$key"
if [ -f "$prefix/.complete" ]; then
  log "cached in $prefix"
  echo "$prefix"
  exit 0
fi

# A prefix left by a failed run keeps the steps it finished (each leaves a stamp).
log "building into $prefix (${versions[*]})"
work="$cache_root/work-$key"
rm -rf "$work"
mkdir -p "$prefix" "$work/src" "$work/logs"

# The toolchain the dependencies are built with. It stays inside the prefix: Qt's installed
# toolchain file loads it again when the WebP plugin (and later the project) is configured.
cat > "$prefix/mingw-toolchain.cmake" <<EOF
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(CMAKE_C_COMPILER $triple-gcc-posix)
set(CMAKE_CXX_COMPILER $triple-g++-posix)
set(CMAKE_RC_COMPILER $triple-windres)
set(CMAKE_FIND_ROOT_PATH /usr/$triple "$prefix")
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
EOF
toolchain="$prefix/mingw-toolchain.cmake"
cmake_common=(-G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release
              -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_PREFIX_PATH="$prefix")

(cd "$work/src" && for v in "${versions[@]}"; do
   apt-get -o APT::Sandbox::User=root source --download-only --only-source "$v" >/dev/null
 done)
unpack() { # unpack <package>: extracts the upstream source (no Debian patches are needed)
  local dir="$work/src/$1"
  mkdir -p "$dir"
  tar xf "$(ls "$work/src/$1"_*.orig.tar.* | grep -v '\.asc$' | head -n 1)" -C "$dir" --strip-components=1
  echo "$dir"
}

build_openssl() {
  local s; s=$(unpack openssl)
  cd "$s"
  ./Configure mingw64 no-shared no-tests no-module --prefix="$prefix" --libdir=lib \
    CC=$triple-gcc-posix AR=$triple-ar RANLIB=$triple-ranlib RC=$triple-windres
  make -j"$jobs" build_libs
  make install_dev
}

build_brotli() {
  local s; s=$(unpack brotli)
  cmake -S "$s" -B "$s/build" "${cmake_common[@]}" -DBROTLI_DISABLE_TESTS=ON
  cmake --build "$s/build" --parallel "$jobs"
  cmake --install "$s/build"
  # Static only: the "-static" archives take the plain names and the .pc files make their
  # private requirements public, so pkg-config's plain answer links statically.
  rm -f "$prefix"/bin/libbrotli*.dll "$prefix"/lib/libbrotli*.dll.a
  for lib in common dec enc; do
    mv "$prefix/lib/libbrotli$lib-static.a" "$prefix/lib/libbrotli$lib.a"
  done
  sed -i 's/^Requires.private:/Requires:/' "$prefix"/lib/pkgconfig/libbrotli*.pc
}

build_libarchive() {
  local s; s=$(unpack libarchive)
  local off=()
  for f in OPENSSL MBEDTLS NETTLE LIBB2 LZ4 LZO LZMA ZSTD ZLIB BZip2 LIBXML2 EXPAT PCREPOSIX \
           LibGCC CNG TAR CPIO CAT XATTR ACL ICONV TEST COVERAGE INSTALL_TESTS WERROR; do
    off+=(-DENABLE_$f=OFF)
  done
  cmake -S "$s" -B "$s/build" "${cmake_common[@]}" "${off[@]}" -DENABLE_INSTALL=ON
  cmake --build "$s/build" --parallel "$jobs"
  cmake --install "$s/build"
  rm -f "$prefix"/bin/libarchive*.dll "$prefix"/lib/libarchive.dll.a
  mv "$prefix/lib/libarchive_static.a" "$prefix/lib/libarchive.a"
}

build_googletest() {
  local s; s=$(unpack googletest)
  cmake -S "$s" -B "$s/build" "${cmake_common[@]}" -DBUILD_GMOCK=ON -DINSTALL_GTEST=ON
  cmake --build "$s/build" --parallel "$jobs"
  cmake --install "$s/build"
}

build_nlohmann_json() {
  local s; s=$(unpack nlohmann-json3)
  cmake -S "$s" -B "$s/build" "${cmake_common[@]}" -DJSON_BuildTests=OFF -DJSON_Install=ON
  cmake --install "$s/build"
}

build_qtbase() {
  local s; s=$(unpack qt6-base)
  mkdir -p "$s/build"
  cd "$s/build"
  # Shared Qt (its DLLs lie beside the program), the Windows platform plugin, Core/Gui/Widgets
  # only. Debian's source lacks wintab.h, so tablet support is configured out.
  ../configure -prefix "$prefix" -xplatform win32-g++ -qt-host-path /usr -release -shared \
    -nomake examples -nomake tests -no-opengl -no-icu -no-dbus \
    -qt-zlib -qt-libpng -qt-libjpeg -qt-freetype -qt-harfbuzz -qt-pcre \
    -no-feature-tabletevent -no-feature-sql -no-feature-network -no-feature-testlib \
    -no-feature-printsupport -no-feature-concurrent -no-feature-vulkan \
    -- -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake
  cmake --build . --parallel "$jobs"
  cmake --install .
}

build_qtimageformats() {
  local s; s=$(unpack qt6-imageformats)
  local features=()
  for f in icns jasper mng tga tiff wbmp macheif; do features+=(-DFEATURE_$f=OFF); done
  cmake -S "$s" -B "$s/build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$prefix/lib/cmake/Qt6/qt.toolchain.cmake" \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" "${features[@]}" \
    -DFEATURE_webp=ON -DFEATURE_system_webp=OFF
  cmake --build "$s/build" --parallel "$jobs"
  cmake --install "$s/build"
}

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
