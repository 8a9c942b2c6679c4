#!/usr/bin/env bash
# The Windows build's test runner: starts a Windows program under Wine with the environment that
# scripts/windows.sh set up (private prefix, DLL search path, no debug output).
set -euo pipefail
exec wine "$@"
