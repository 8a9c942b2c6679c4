#!/usr/bin/env bash
# The Windows program: installs the cross compilers, Wine and Xvfb, cross-builds the dependencies
# once (scripts/windows-deps.sh, cached under $HOME/.cache), builds the whole project for Windows
# in build-win/ (-Werror), gathers the distributable folder build-win/dist/, and runs every test
# program and the end-to-end tests of the real bootstrapper.exe under Wine on a virtual display.
# Usage: scripts/windows.sh [build-dir] [extra cmake args...]
#        scripts/windows.sh --deps-only   (installs the host packages and builds the dependencies)
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
deps_only=false
if [ "${1:-}" = --deps-only ]; then deps_only=true; shift; fi
build=$(realpath -m "${1:-$root/build-win}") # absolute: Wine needs its prefix as one
shift || true
jobs=$(nproc)
[ "$jobs" -le 8 ] || jobs=8
start=$SECONDS

# The host side: compilers, Wine, a virtual display, Debian's Qt host tools (moc, rcc, uic) and
# apt-get source. The common tools (CMake, Ninja, npm, the BLAKE3 sources) come from setup.sh.
bash "$root/scripts/setup.sh"
packages=(g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64
          wine wine64 xvfb xauth dpkg-dev perl qt6-base-dev qt6-base-dev-tools locales)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "windows: installing ${missing[*]}"
  apt-get -o DPkg::Lock::Timeout=900 update -qq
  DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=900 install -y -qq \
    --no-install-recommends "${missing[@]}" >/dev/null
fi

deps=$(BOOTSTRAPPER_JOBS=$jobs bash "$root/scripts/windows-deps.sh" | tail -n 1)
echo "windows: dependencies in $deps ($((SECONDS - start)) s)"
! $deps_only || exit 0
export BOOTSTRAPPER_WIN_DEPS=$deps

# The Greek end-to-end case: Wine takes the Windows UI language from the host's locale, which must
# exist for that.
if ! locale -a 2>/dev/null | grep -qix 'el_GR.utf8'; then
  echo "windows: making the el_GR.UTF-8 locale"
  localedef -i el_GR -f UTF-8 el_GR.UTF-8
fi

# Wine: a private prefix inside the build folder, quiet, finding Qt's and the compiler's DLLs.
export WINEPREFIX="$build/wine" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
gcc_runtime=$(dirname "$(x86_64-w64-mingw32-g++-posix -print-file-name=libstdc++-6.dll)")
export WINEPATH="Z:$deps/bin;Z:$gcc_runtime;Z:/usr/x86_64-w64-mingw32/lib"
# Wine passes no QT_* variable on to Windows programs: Qt finds its plugins beside its DLLs, and
# tests that want a platform set it themselves.

cmake -S "$root" -B "$build" -G Ninja \
  -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" -DBOOTSTRAPPER_WIN_DEPS="$deps" \
  -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
  -DCMAKE_CROSSCOMPILING_EMULATOR="$root/scripts/wine-run.sh" \
  -DCMAKE_COMPILE_WARNING_AS_ERROR=ON -DBOOTSTRAPPER_BUILD_BENCH=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
cmake --build "$build" --parallel "$jobs"
cmake --build "$build" --target dist
echo "windows: built ($((SECONDS - start)) s); the program's folder is $build/dist"

# Every test program under Wine on one virtual display (the end-to-end tests close message boxes
# on it), each with its own time limit. Xvfb takes a free display itself and names it, so that no
# other server starting at the same time ends up showing these tests' windows. The display is set
# before Wine first runs: a Wine session started without one keeps drawing nowhere.
display_file=$(mktemp)
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$display_file" >/dev/null 2>&1 &
xvfb_pid=$!
trap 'kill "$xvfb_pid" 2>/dev/null || true; wineserver -k 2>/dev/null || true; rm -f "$display_file"' EXIT
for _ in $(seq 100); do [ -s "$display_file" ] && break; sleep 0.1; done
[ -s "$display_file" ] || { echo "windows: Xvfb did not start"; exit 1; }
export DISPLAY=":$(head -n 1 "$display_file")"

if [ ! -f "$WINEPREFIX/system.reg" ]; then
  echo "windows: making the Wine prefix"
  wineboot --init >/dev/null 2>&1 || true
  wineserver -w
fi
# A program that crashes prints Wine's backtrace and ends, rather than waiting on the crash
# dialog until its time limit.
wine reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f >/dev/null 2>&1 || true

# The library, core and app test programs run under Wine (the app tests on Qt's offscreen
# platform, the two screenshots on the Windows platform on the virtual display), and the
# end-to-end cases of the real bootstrapper.exe, each its own test, on the virtual display; each
# with the time limit it was registered with.
status=0
ctest --test-dir "$build" --output-on-failure --parallel "$jobs" --timeout 900 \
  -R '^(support|common|io|data|package|platform|kdf|core|app|app_startup)_tests$|^app_screenshot_|^e2e_tests\.' || status=$?
echo "windows: tests ended with $status ($((SECONDS - start)) s)"
exit $status
