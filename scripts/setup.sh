#!/usr/bin/env bash
# Installs, through apt-get (with sudo when not root), the Debian packages
# that the builds below need, only those missing; installs nothing else.
# Usage: scripts/setup.sh [--window] [--test] [--bench] [--fuzz] [--all]
#   (nothing)  the headless `orv`: compiler, CMake, Ninja, JSON, glm, CLI11
#   --window   `orv-play`: SDL2, OpenGL, Dear ImGui, stb, software OpenGL, the
#              HUD's font, and Xvfb to play where there is no display
#   --test     the test suite (GoogleTest and GoogleMock)
#   --bench    the benchmarks in bench/ (Google Benchmark)
#   --fuzz     the loaders' fuzzers (Clang 14 with libFuzzer)
#   --all      all of them (the browser build's compiler is scripts/web.sh's)
set -euo pipefail

base=(
  cmake ninja-build g++ pkg-config # toolchain
  nlohmann-json3-dev               # scene files
  libglm-dev                       # vectors and quaternions
  libcli11-dev                     # command line
)
window=(
  libsdl2-dev libimgui-dev libstb-dev libgl-dev # the window front end
  libgl1-mesa-dri fonts-dejavu-core             # software OpenGL and the HUD's font
  xvfb xauth                                    # a window without a display
)
test=(libgtest-dev)
bench=(libbenchmark-dev)
fuzz=(clang-14 libclang-rt-14-dev)

packages=("${base[@]}")
for arg in "$@"; do
  case $arg in
    --window) packages+=("${window[@]}") ;;
    --test) packages+=("${test[@]}") ;;
    --bench) packages+=("${bench[@]}") ;;
    --fuzz) packages+=("${fuzz[@]}") ;;
    --all) packages+=("${window[@]}" "${test[@]}" "${bench[@]}" "${fuzz[@]}") ;;
    -h | --help)
      sed -n '2,11p' "$0"
      exit 0
      ;;
    *)
      echo "setup: unknown option \"$arg\" (see scripts/setup.sh --help)" >&2
      exit 2
      ;;
  esac
done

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
