#!/usr/bin/env bash
# Compiles every Windows-specific source (and the platform sources shared by both sides) with
# the MinGW-w64 cross compiler, then links the platform layer into a small smoke program, so the
# Win32 side keeps building without a Windows machine.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
# The posix-thread variant: the win32 one lacks std::thread, which the platform layer uses.
cxx=${MINGW_CXX:-x86_64-w64-mingw32-g++-posix}
command -v "$cxx" >/dev/null || { echo "check-win32: $cxx is missing (package g++-mingw-w64-x86-64)"; exit 1; }

flags=(-std=c++20 -Wall -Wextra -Werror -DUNICODE -D_UNICODE -DWIN32_LEAN_AND_MEAN -DNOMINMAX
       -D_WIN32_WINNT=0x0A00 -I"$root/platform/src")
# Every library's public include folder, so Windows-specific sources elsewhere find their headers.
while IFS= read -r include; do flags+=(-I"$root/$include"); done < <(cd "$root" &&
  find . -maxdepth 3 \( -path ./third_party -o -path './build*' \) -prune -o -type d -name include \
    -print | sed 's|^\./||' | sort)

# Every *_win32.cpp in the tree, and the platform sources that both sides share.
mapfile -t sources < <(cd "$root" && {
    find . \( -path ./third_party -o -path './build*' \) -prune -o -name '*_win32.cpp' -print
    ls platform/src/*.cpp | grep -v -e '_posix\.cpp$' -e '_win32\.cpp$' -e 'posix_error\.cpp$'
  } | sed 's|^\./||' | sort -u)

out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
failed=0
objects=()
for source in "${sources[@]}"; do
  object="$out/$(echo "$source" | tr '/' '_').o"
  if "$cxx" "${flags[@]}" -c "$root/$source" -o "$object"; then
    echo "check-win32: ok   $source"
    case $source in platform/*|common/*) objects+=("$object") ;; esac
  else
    echo "check-win32: FAIL $source"
    failed=1
  fi
done

# The platform layer links on its own (with the common library's sources).
if [ $failed -eq 0 ]; then
  if "$cxx" "${flags[@]}" -static "$root/tests/platform/win32_smoke.cpp" "${objects[@]}" \
       "$root"/common/src/*.cpp \
       -lshell32 -lole32 -luuid -ladvapi32 -o "$out/win32_smoke.exe"; then
    echo "check-win32: ok   platform layer links (win32_smoke.exe)"
  else
    echo "check-win32: FAIL platform layer does not link"
    failed=1
  fi
fi
exit $failed
