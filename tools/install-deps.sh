#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing the demo need, if missing.
# With --demo it also installs what only the demo run needs (ffmpeg, to record the tour on
# a machine without a display); with --windows what the Windows cross build and its run under
# Wine need (tools/test-windows.sh).
set -euo pipefail

packages=(
  build-essential cmake                                  # toolchain
  libglfw3-dev libglew-dev libglm-dev libstb-dev         # the demo's libraries
  libgl1-mesa-dri xvfb xauth xdotool x11-utils          # software GL, virtual display, input, window sizes
  imagemagick                                            # screenshots and image comparison
  libgtest-dev libbenchmark-dev                          # tests and benchmarks
  glslang-tools libsquish-dev                            # shader checks, DXT compression
  clang libclang-rt-14-dev                               # fuzzing and sanitizers
  libtinyobjloader-dev libmeshoptimizer-dev              # peers the benchmarks measure against
)
case "${1:-}" in
  --demo)
    packages+=(ffmpeg)                                   # records the tour from the virtual display
    ;;
  --windows)
    packages+=(g++-mingw-w64-x86-64 dpkg-dev            # cross compilers; apt-get source unpacks
               wine64 wine)                              # runs the .exe files (command: wine)
    ;;
esac

missing=()
for package in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$package")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  echo "All required packages are installed."
  exit 0
fi

if [ "$(id -u)" -ne 0 ]; then
  echo "Missing packages: ${missing[*]}" >&2
  echo "Run this script as root (or install them with: sudo apt-get install ${missing[*]})." >&2
  exit 1
fi

echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
apt-get update -qq
apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
echo "Installed ${#missing[@]} packages."
