#!/usr/bin/env bash
# Installs the Debian packages the build needs (only the missing ones).
# Usage: scripts/setup.sh [--window]   (--window adds what the game window needs)
set -euo pipefail

packages=(
  cmake ninja-build g++ pkg-config      # toolchain
  nlohmann-json3-dev                    # scene files
  libglm-dev                            # vectors and quaternions
  libcli11-dev                          # command line
  libgtest-dev libgmock-dev             # tests
  libbenchmark-dev                      # benchmarks
  libsdl2-dev libimgui-dev libstb-dev libgl-dev  # the window front end
  libgl1-mesa-dri fonts-dejavu-core     # software OpenGL and the HUD's font
  xvfb xauth                            # window tests and screenshots without a display
  clang-14 libclang-rt-14-dev           # the fuzzers (fuzz preset)
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  echo "setup: installing ${missing[*]}"
  sudo=""
  if [[ $(id -u) -ne 0 ]]; then sudo="sudo"; fi
  export DEBIAN_FRONTEND=noninteractive
  $sudo apt-get update -qq
  $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
