#!/usr/bin/env bash
# Runs the tests that only an unprivileged user can run (root reads, writes and deletes every
# file) as such a user: as root, under a throwaway user id that no account owns, through setpriv;
# as any other user, directly. Every such test must run and pass; a skip fails this script.
# Usage: scripts/test-unprivileged.sh [build-dir]
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=$(cd "${1:-"$root/build"}" && pwd)
programs=(tests/support/support_tests tests/platform/platform_tests tests/core/core_tests)
filter='*Unprivileged*'

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
run=()
if [ "$(id -u)" -eq 0 ]; then
  uid=61000
  while getent passwd "$uid" >/dev/null || getent group "$uid" >/dev/null; do uid=$((uid + 1)); done
  chown "$uid:$uid" "$scratch"
  run=(setpriv --reuid="$uid" --regid="$uid" --clear-groups --inh-caps=-all --)
  # The user must reach the test programs.
  if ! "${run[@]}" test -x "$build/${programs[0]}"; then
    echo "test-unprivileged: user $uid cannot run the programs in $build (check its folders' rights)"
    exit 1
  fi
fi

status=0
for program in "${programs[@]}"; do
  out=$("${run[@]}" env HOME="$scratch" TMPDIR="$scratch" XDG_RUNTIME_DIR="$scratch" \
        "$build/$program" --gtest_filter="$filter" 2>&1) || { echo "$out"; status=1; continue; }
  if grep -q '^\[  SKIPPED \]' <<<"$out" || ! grep -Eq '^\[  PASSED  \] [1-9][0-9]* test' <<<"$out"; then
    echo "$out"
    echo "test-unprivileged: $program: every test of $filter must run and pass"
    status=1
    continue
  fi
  echo "test-unprivileged: $program: $(grep -E '^\[  PASSED  \]' <<<"$out")"
done
exit $status
