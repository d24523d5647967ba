#!/usr/bin/env bash
# Installs the Debian packages that are missing, on Debian 12 (bookworm) or 13 (trixie):
#   install-deps.sh            everything building, running and testing the demo needs: the
#                              demo's own set below, the virtual display, image tools, the test,
#                              benchmark and fuzzing libraries, clang and its runtime
#   install-deps.sh --demo     only what building and running the demo needs: the compiler,
#                              CMake, the demo's libraries, Mesa's OpenGL driver, on Debian 13
#                              the window decorations of Wayland desktops, and on a machine
#                              without a display (neither DISPLAY nor WAYLAND_DISPLAY set) the
#                              encoder of tools/demo.sh's headless video
#   install-deps.sh --package  what building the demo's packages needs (tools/package.sh):
#                              the demo's own set, file and dpkg-shlibdeps (dpkg-dev) for
#                              CPack, help2man for the manual page, and the checks:
#                              desktop-file-validate (desktop-file-utils) and lintian
#   install-deps.sh --check-package
#                              what trying an installed package needs (tools/test-package.sh):
#                              the virtual display and man, nothing of the build's
#   install-deps.sh --plot     adds gnuplot, for tools/benchmark-scaling.sh
#   install-deps.sh --windows  adds the Windows cross build and Wine (tools/test-windows.sh)
#   install-deps.sh --debian13 adds mmdebstrap, for tools/test-debian13.sh's root file system
# As root it installs with apt-get; as another user through sudo, after saying what it
# installs and why (sudo asks for the password at a terminal, apt for a confirmation);
# without sudo rights it prints the one command to run as root, and fails. On any other
# system it says so in one line and points at docs/installing.md's "Other systems".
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
    "docs/installing.md's \"Other systems\" section lists the packages and the build commands elsewhere." >&2
  exit 1
fi

# What building and running the demo needs.
demo_packages=(
  build-essential cmake                                  # toolchain
  libglfw3-dev libglew-dev libglm-dev libstb-dev         # the demo's libraries
  libimgui-dev                                           # the overlay (Dear ImGui)
  libsquish-dev                                          # DXT compression of the room's texture
  libgl1-mesa-dri                                        # Mesa's OpenGL drivers
  libegl-dev                                             # EGL: the headless window system
)
# GLFW 3.4 (Debian 13) opens Wayland windows, whose title bar on GNOME comes from a libdecor
# plugin, which a no-recommends install leaves out. The cairo one draws it itself: it needs
# no GTK, and looks the same on every compositor.
[ "$version" = 12 ] || demo_packages+=(libdecor-0-plugin-1-cairo)
# tools/demo.sh's run without a display: the encoder of its video.
headless_packages=(ffmpeg)

# What the tests, benchmarks and fuzzers need besides.
test_packages=(
  xvfb xauth xdotool x11-utils                           # virtual display, input, window sizes
  imagemagick                                            # screenshots and image comparison
  ffmpeg                                                 # the video's encoder, and ffprobe
  libgtest-dev libbenchmark-dev                          # tests and benchmarks
  glslang-tools                                          # shader checks
  clang                                                  # fuzzing and sanitizers (runtime below)
  libtinyobjloader-dev libmeshoptimizer-dev              # peers the benchmarks measure against
  desktop-file-utils                                     # checks the desktop entry
  help2man man-db                                        # the manual page, and its check
  locales                                                # localedef's data: the OBJ reader's test in a German locale
)
# The Wayland tests, on Debian 13 only (its GLFW 3.4 opens Wayland windows; Debian 12's draws
# through X11 alone): a headless compositor, the client library and libxkbcommon for the tests'
# virtual keyboard (tests/wayland_keys.c), and a screenshot tool.
[ "$version" = 12 ] || test_packages+=(sway libwayland-dev libxkbcommon-dev grim)

why="to build, run and test the demo"
case "${1:-}" in
  --demo)
    packages=("${demo_packages[@]}")
    why="to build and run the demo"
    if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
      packages+=("${headless_packages[@]}")
      why="to build the demo and draw its tour into a video"
    fi
    ;;
  --package)
    # CPack finds the programs among the installed files with `file`, then dpkg-shlibdeps
    # (dpkg-dev) reads what they link; help2man makes the manual page; desktop-file-validate
    # checks the desktop entry, and lintian the package.
    packages=("${demo_packages[@]}" file dpkg-dev help2man desktop-file-utils lintian)
    why="to build the demo's packages"
    ;;
  --check-package)
    packages=(xvfb xauth man-db)
    why="to run the installed demo on a virtual display and read its manual page"
    ;;
  --plot)
    packages=(gnuplot-nox)                               # the benchmark's plot
    why="to plot the benchmark's figures"
    ;;
  --debian13)
    packages=(mmdebstrap)                                # the Debian 13 root file system
    why="to make a Debian 13 root file system (tools/test-debian13.sh)"
    ;;
  --windows)
    packages=(g++-mingw-w64-x86-64 dpkg-dev             # cross compilers; apt-get source unpacks
              wine64 wine)                               # runs the .exe files (command: wine)
    why="to cross-build the demo for Windows and run it under Wine"
    ;;
  *)
    packages=("${demo_packages[@]}" "${test_packages[@]}")
    ;;
esac

installed() {
  dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q 'install ok installed'
}

# The command that installs as root: none as root, sudo where this user may use it. Empty
# when neither: the caller prints what to run instead.
as_root() {
  if [ "$(id -u)" -eq 0 ]; then
    return 0
  fi
  command -v sudo >/dev/null || return 1
  # Without a prompt where sudo needs none; at a terminal sudo may ask for the password.
  sudo -n true 2>/dev/null && return 0
  [ -t 0 ] && sudo -v && return 0
  return 1
}

install() {
  local missing=() package
  for package in "$@"; do
    installed "$package" || missing+=("$package")
  done
  [ ${#missing[@]} -gt 0 ] || return 0
  if [ "$(id -u)" -eq 0 ]; then
    echo "Installing ${#missing[@]} Debian packages $why: ${missing[*]}"
  else
    echo "Installing ${#missing[@]} Debian packages $why, through sudo: ${missing[*]}"
    if ! as_root; then
      echo "tools/install-deps.sh: $(id -un) may not install packages (not root, no sudo rights):" \
        "as root, run: apt-get install --no-install-recommends ${missing[*]}" >&2
      exit 1
    fi
  fi
  # A user at a terminal confirms at apt's own prompt (and answers any configuration question);
  # root and scripts install without questions.
  local apt=(env DEBIAN_FRONTEND=noninteractive apt-get -y -qq) quiet=/dev/null
  if [ "$(id -u)" -ne 0 ]; then
    apt=(sudo "${apt[@]}")
    [ -t 0 ] && apt=(sudo apt-get -q) quiet=/dev/stdout
  fi
  if [ -z "${updated:-}" ]; then
    "${apt[@]}" update >"$quiet"
    updated=1
  fi
  "${apt[@]}" install --no-install-recommends "${missing[@]}" >"$quiet"
  echo "Installed ${#missing[@]} packages."
  installed_any=1
}

install "${packages[@]}"
if [ -z "${1:-}" ]; then
  # libFuzzer and the sanitizer runtimes ship apart from clang, one package per clang version:
  # the one that matches the clang just found (14 on Debian 12, 19 on Debian 13).
  clang_major=$(clang -dumpversion | cut -d. -f1)
  install "libclang-rt-$clang_major-dev"
fi
[ -n "${installed_any:-}" ] || echo "All required packages are installed."
