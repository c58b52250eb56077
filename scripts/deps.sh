#!/usr/bin/env bash
# The one list of Debian packages the project needs, and the step that installs what is missing.
# Sourced by scripts/play, scripts/test and .ci/run.

KV_PACKAGES=(
  # build
  cmake ninja-build g++ clang libclang-rt-14-dev pkg-config binutils
  # tests and benchmarks
  libgtest-dev libgmock-dev libbenchmark-dev
  # the engine's libraries
  libsdl2-dev
  libavformat-dev libavcodec-dev libswscale-dev libavutil-dev libswresample-dev
  libvulkan-dev mesa-vulkan-drivers vulkan-tools glslang-tools
  libopenal-dev zlib1g-dev libminizip-dev libjpeg-dev libpng-dev libmad0-dev
  # MP3 fixtures of the sound tests are encoded with lame's library
  libmp3lame-dev
  # running the program without a screen, and looking at it
  xvfb xauth x11-utils imagemagick xdotool
  # archives for comparison runs and the pak benchmark
  zip unzip
)

kv_install_deps() {
  local missing=()
  for p in "${KV_PACKAGES[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  local sudo=()
  [ "$(id -u)" -ne 0 ] && sudo=(sudo)
  echo "Installing: ${missing[*]}"
  "${sudo[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
}
