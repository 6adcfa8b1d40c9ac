#!/usr/bin/env bash
# Builds the game for a phone's browser: WebAssembly with WebGL 2, in
# build/web/ as index.html, index.js, index.wasm and index.data (the scenes,
# the configs and the HUD's font, packed).
#
# Usage: scripts/web.sh            build
#        scripts/web.sh --serve    build, then serve build/web on localhost
#                                  (ORV_WEB_PORT, default 8080; ORV_WEB_BIND,
#                                  default 127.0.0.1, e.g. 0.0.0.0 for a phone
#                                  on the same network)
#        scripts/web.sh --test     build, then play it in headless Chromium
#                                  (tests/web/browser_test.mjs)
#
# Nothing is downloaded while building. Everything comes from Debian's
# packages, installed here when missing:
# - the compiler is Debian's `emscripten` (3.1.6, Clang 14). Its own "ports"
#   fetch libraries from the internet, so none is used: SDL2 and Dear ImGui
#   are built from Debian's source packages (`apt-get source libsdl2 imgui`,
#   into build/web-deps/src; a deb-src entry for the suites already in use is
#   added when there is none). SDL2 is compiled as part of the game's build
#   (cmake/WebSdl.cmake) with the fixed configuration SDL ships for
#   Emscripten, which saves SDL's own CMake minutes of probing.
# - the header-only libraries (nlohmann-json, glm, CLI11, stb) are Debian's,
#   seen through links in build/web-deps/include: the host's /usr/include as
#   a whole would bring the host's C library into the browser build.
# - that Clang's libc++ has coroutines only as <experimental/coroutine>;
#   src/engine/Coroutine.h picks whichever the library has.
# - Emscripten's JavaScript optimiser needs acorn, which Debian puts in its
#   own folder of node modules (node-acorn); when the machine's node is not
#   Debian's and does not find it, NODE_PATH is pointed there.
# - Debian's Emscripten lacks the HTML minifier, so the page links with
#   -sMINIFY_HTML=0, and the page is our own (web/shell.html).
# - Debian's prebuilt system libraries are a frozen cache: only the variants
#   it has can be linked (exceptions in their JavaScript-assisted form).
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
out="$root/build/web"
deps="$root/build/web-deps"
cmake_dir="$root/build/web-build"
jobs="${ORV_JOBS:-8}"

# Each phase says how long it took (CI keeps an eye on its time).
phase_start=$SECONDS
phase_done() {
  echo "web: $1 took $((SECONDS - phase_start)) s"
  phase_start=$SECONDS
}

mode=build
case "${1:-}" in
  "") ;;
  --serve) mode=serve ;;
  --test) mode=test ;;
  -h | --help)
    sed -n '2,12p' "$0"
    exit 0
    ;;
  *)
    echo "web: unknown option \"$1\" (use --serve or --test)" >&2
    exit 2
    ;;
esac

sudo=""
if [[ $(id -u) -ne 0 ]]; then sudo="sudo"; fi
export DEBIAN_FRONTEND=noninteractive

installed() { dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q "install ok installed"; }

packages=(
  emscripten cmake ninja-build python3 dpkg-dev   # the compiler, the build, apt-get source
  nlohmann-json3-dev libglm-dev libcli11-dev libstb-dev libgl-dev  # headers only
  fonts-dejavu-core                               # the HUD's font, packed with the data
  gzip                                            # the download size
)
if [[ $mode == test ]]; then packages+=(chromium); fi
missing=()
for p in "${packages[@]}"; do installed "$p" || missing+=("$p"); done
updated=0
if ((${#missing[@]})); then
  echo "web: installing ${missing[*]}"
  $sudo apt-get update -qq
  updated=1
  $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# --- Debian's sources of SDL2 and Dear ImGui ----------------------------------
have_deb_src() {
  grep -rqsE '^(deb-src|Types:.*deb-src)' /etc/apt/sources.list /etc/apt/sources.list.d/
}
add_deb_src() {
  # The same archives and suites as the binary entries, for sources.
  local list=/etc/apt/sources.list.d/orv-deb-src
  local f
  for f in /etc/apt/sources.list.d/*.sources; do
    [[ -e $f && $f != "$list.sources" ]] || continue
    grep -q '^Types: deb$' "$f" || continue
    sed 's/^Types: deb$/Types: deb-src/' "$f" | $sudo tee -a "$list.sources" >/dev/null
  done
  if [[ -f /etc/apt/sources.list ]] && grep -q '^deb ' /etc/apt/sources.list; then
    sed -n 's/^deb /deb-src /p' /etc/apt/sources.list | $sudo tee "$list.list" >/dev/null
  fi
  have_deb_src || {
    echo "web: no Debian package source to add a deb-src entry for" >&2
    exit 1
  }
}

src="$deps/src"
sdl_src=$(ls -d "$src"/libsdl2-2*/ 2>/dev/null | head -1 || true)
imgui_src=$(ls -d "$src"/imgui-*/ 2>/dev/null | head -1 || true)
if [[ -z $sdl_src || -z $imgui_src ]]; then
  if ! have_deb_src; then
    echo "web: adding a deb-src entry for the suites in use"
    add_deb_src
    updated=0
  fi
  ((updated)) || $sudo apt-get update -qq
  mkdir -p "$src"
  # apt-get source unpacks as the calling user; apt's sandbox user may not
  # read this folder, which only costs a warning.
  (cd "$src" && apt-get source -qq libsdl2 imgui 2>&1 | grep -v "unsandboxed" || true)
  sdl_src=$(ls -d "$src"/libsdl2-2*/ 2>/dev/null | head -1 || true)
  imgui_src=$(ls -d "$src"/imgui-*/ 2>/dev/null | head -1 || true)
  if [[ -z $sdl_src || -z $imgui_src ]]; then
    echo "web: apt-get source libsdl2 imgui did not unpack both sources into $src" >&2
    exit 1
  fi
fi
sdl_src=${sdl_src%/}
imgui_src=${imgui_src%/}

# --- Emscripten's optimiser needs acorn ----------------------------------------
if ! node -e "require.resolve('acorn')" >/dev/null 2>&1; then
  acorn=$(dpkg -L node-acorn 2>/dev/null | grep -m1 '/acorn/package.json$' || true)
  if [[ -z $acorn ]]; then
    echo "web: Debian's node-acorn is not installed (it comes with emscripten)" >&2
    exit 1
  fi
  export NODE_PATH="$(dirname "$(dirname "$acorn")")${NODE_PATH:+:$NODE_PATH}"
fi

# --- the header-only libraries, one link each -----------------------------------
mkdir -p "$deps/include/GL"
for d in nlohmann glm CLI stb; do ln -sfn "/usr/include/$d" "$deps/include/$d"; done
ln -sfn /usr/include/GL/glcorearb.h "$deps/include/GL/glcorearb.h"

# --- the game --------------------------------------------------------------------
emcmake cmake -S "$root" -B "$cmake_dir" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DORV_BUILD_TESTS=OFF -DORV_BUILD_BENCH=OFF \
  -DORV_WEB_DEPS="$deps" -DORV_SDL_SOURCE_DIR="$sdl_src" -DORV_IMGUI_SOURCE_DIR="$imgui_src" \
  -DCMAKE_RUNTIME_OUTPUT_DIRECTORY="$out" >"$deps/configure.log" 2>&1 || {
  tail -30 "$deps/configure.log" >&2
  exit 1
}
phase_done "setting up (packages, sources, configure)"
cmake --build "$cmake_dir" -j"$jobs" --target orv-play
phase_done "building"

size() { stat -c %s "$1"; }
gz() { gzip -9c "$1" | wc -c; }
wasm_gz=$(gz "$out/index.wasm")
data_gz=$(gz "$out/index.data")
echo "web: built $out (index.html, index.js, index.wasm, index.data)"
printf 'web: download: index.wasm %d KB (%d KB gzip), index.data %d KB (%d KB gzip), together %.2f MB gzip\n' \
  $(($(size "$out/index.wasm") / 1024)) $((wasm_gz / 1024)) \
  $(($(size "$out/index.data") / 1024)) $((data_gz / 1024)) \
  "$(awk -v a="$wasm_gz" -v b="$data_gz" 'BEGIN { print (a + b) / 1048576 }')"

port="${ORV_WEB_PORT:-8080}"
bind="${ORV_WEB_BIND:-127.0.0.1}"
case $mode in
  build)
    echo "web: serve it with: scripts/web.sh --serve   (then open http://localhost:$port/)"
    ;;
  serve)
    echo "web: serving $out on http://$bind:$port/ (Ctrl-C stops)"
    exec python3 -m http.server "$port" --bind "$bind" --directory "$out"
    ;;
  test)
    "$root/tests/web/run.sh"
    phase_done "the browser test"
    ;;
esac
