#!/usr/bin/env bash
# Sets up a fresh machine with what the window needs, builds the game alone
# (the `play` preset: release, no tests, no benchmarks) and starts it.
# Extra arguments go to `orv play` (e.g. --input FILE --screenshot 3:shot.png).
# Without a display (no DISPLAY or WAYLAND_DISPLAY) it plays under Xvfb, which
# the setup installs: there the run needs --screenshot, which ends it.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh --window
cmake --preset play >/dev/null
cmake --build --preset play --target orv orv-play
if [[ -z ${DISPLAY:-} && -z ${WAYLAND_DISPLAY:-} ]]; then
  shot=0
  for arg in "$@"; do [[ $arg == --screenshot* ]] && shot=1; done
  if ((!shot)); then
    echo "play: no display to open the window on; give --screenshot T:FILE to play under Xvfb" >&2
    exit 2
  fi
  echo "play: no display, playing under Xvfb"
  exec xvfb-run -a -s "-screen 0 1280x720x24" build/play/orv play "$@"
fi
exec build/play/orv play "$@"
