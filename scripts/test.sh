#!/usr/bin/env bash
# Sets up a fresh machine, builds the debug preset and runs the whole test suite.
# Usage: scripts/test.sh [preset [ctest options...]]   (debug by default; asan,
#        tsan, release, clang; e.g. scripts/test.sh debug -R Walkthrough)
set -euo pipefail
cd "$(dirname "$0")/.."
preset="${1:-debug}"
case $preset in
  # The sanitizer builds leave the window out.
  asan | tsan) scripts/setup.sh --test ;;
  clang) scripts/setup.sh --test --window --fuzz ;; # Clang 14
  *) scripts/setup.sh --test --window ;;
esac
cmake --preset "$preset"
cmake --build --preset "$preset"
ctest --preset "$preset" "${@:2}"
