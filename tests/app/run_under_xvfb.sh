#!/usr/bin/env bash
# Runs a command on a fresh virtual X display; exit code 77 (skipped) when Xvfb is not installed.
set -euo pipefail
command -v xvfb-run >/dev/null || { echo "xvfb-run not found: skipped"; exit 77; }
export QT_QPA_PLATFORM=xcb
exec xvfb-run -a -s "-screen 0 1280x1024x24" "$@"
