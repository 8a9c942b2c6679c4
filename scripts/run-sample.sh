#!/usr/bin/env bash
# The README's run command: installs what is missing, builds the bootstrapper and the sample-game
# writer in build/, writes the sample game into sample/ and starts the bootstrapper there.
# Arguments are handed to the bootstrapper (e.g. --qload, --prebuild, --rebuild, --cleanup).
# Without a display the window runs on Qt's offscreen platform.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
bash "$root/scripts/setup.sh"

build="$root/build"
cmake -S "$root" -B "$build" -G Ninja
cmake --build "$build" --parallel "$(nproc)" --target bootstrapper write_sample_game sample_game_runtime

sample="$root/sample"
"$build/tools/sample_game/write_sample_game" "$sample"
echo "run-sample: sample game written to $sample"

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}
fi
echo "run-sample: starting $sample/bootstrapper $*"
status=0
"$sample/bootstrapper" "$@" || status=$?
echo "run-sample: the bootstrapper ended with exit code $status"
exit "$status"
