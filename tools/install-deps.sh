#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing the demo need, if missing,
# on Debian 12 (bookworm) or 13 (trixie). With --demo it also installs what only the demo run
# needs (ffmpeg, to record the tour on a machine without a display); with --plot gnuplot, for
# tools/benchmark-scaling.sh; with --windows what the Windows cross build and its run under
# Wine need (tools/test-windows.sh). On any other system it says so in one line and points
# at README.md's "Other systems".
set -euo pipefail

# The system, from os-release: only Debian's package names are known here.
id="" version="" pretty="an unknown system"
if [ -r /etc/os-release ]; then
  # shellcheck disable=SC1091
  id=$(. /etc/os-release && echo "${ID:-}")
  version=$(. /etc/os-release && echo "${VERSION_ID:-}")
  pretty=$(. /etc/os-release && echo "${PRETTY_NAME:-$ID}")
fi
if [ "$id" != debian ] || { [ "$version" != 12 ] && [ "$version" != 13 ]; }; then
  echo "tools/install-deps.sh installs packages on Debian 12 and 13 only, and this is $pretty:" \
    "README.md's \"Other systems\" section lists the packages and the build commands elsewhere." >&2
  exit 1
fi

packages=(
  build-essential cmake                                  # toolchain
  libglfw3-dev libglew-dev libglm-dev libstb-dev         # the demo's libraries
  libimgui-dev                                           # the overlay (Dear ImGui)
  libgl1-mesa-dri xvfb xauth xdotool x11-utils          # software GL, virtual display, input, window sizes
  imagemagick                                            # screenshots and image comparison
  libgtest-dev libbenchmark-dev                          # tests and benchmarks
  glslang-tools libsquish-dev                            # shader checks, DXT compression
  clang                                                  # fuzzing and sanitizers (runtime below)
  libtinyobjloader-dev libmeshoptimizer-dev              # peers the benchmarks measure against
)
case "${1:-}" in
  --demo)
    packages+=(ffmpeg)                                   # records the tour from the virtual display
    ;;
  --plot)
    packages+=(gnuplot-nox)                              # the benchmark's plot (tools/benchmark-scaling.sh)
    ;;
  --windows)
    packages+=(g++-mingw-w64-x86-64 dpkg-dev            # cross compilers; apt-get source unpacks
               wine64 wine)                              # runs the .exe files (command: wine)
    ;;
esac

# The Wayland tests, on Debian 13 only (its GLFW 3.4 opens Wayland windows; Debian 12's draws
# through X11 alone): a headless compositor, the client library and libxkbcommon for the tests'
# virtual keyboard (tests/wayland_keys.c), and a screenshot tool. For the tests only, not the
# demo's run.
if [ "$version" = 13 ] && [ $# -eq 0 ]; then
  packages+=(sway libwayland-dev libxkbcommon-dev grim)
fi

installed() {
  dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q 'install ok installed'
}

install() {
  local missing=() package
  for package in "$@"; do
    installed "$package" || missing+=("$package")
  done
  [ ${#missing[@]} -gt 0 ] || return 0
  if [ "$(id -u)" -ne 0 ]; then
    echo "Missing packages: ${missing[*]}" >&2
    echo "Run this script as root (or install them with: sudo apt-get install ${missing[*]})." >&2
    exit 1
  fi
  echo "Installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  if [ -z "${updated:-}" ]; then
    apt-get update -qq
    updated=1
  fi
  apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
  echo "Installed ${#missing[@]} packages."
  installed_any=1
}

install "${packages[@]}"
# libFuzzer and the sanitizer runtimes ship apart from clang, one package per clang version:
# the one that matches the clang just found (14 on Debian 12, 19 on Debian 13).
clang_major=$(clang -dumpversion | cut -d. -f1)
install "libclang-rt-$clang_major-dev"
[ -n "${installed_any:-}" ] || echo "All required packages are installed."
