#!/usr/bin/env bash
# Runs a command under one of the OpenGL implementations the tests are proven on:
#
#   llvmpipe          the system's Mesa and its software rasteriser (the default everywhere)
#   mesa25-llvmpipe   the same rasteriser from Mesa 25 or later
#   zink              Mesa 25's OpenGL on Vulkan, over Mesa's software Vulkan driver
#                     (lavapipe): a second, independent GL implementation that, unlike
#                     llvmpipe, does not run every command in the order it was given
#
# Usage: gl-stack.sh STACK COMMAND [ARGS...]
#        gl-stack.sh prepare          (make Mesa 25 ready only)
#
# Debian 13 and later have Mesa 25 as the system's own: the script installs its Vulkan
# driver if missing and chooses the stack by environment variables. Debian 12 has Mesa 22,
# whose zink does not start on lavapipe: there Mesa 25 is never installed, but its packages
# are downloaded once from Debian's bookworm-backports suite with apt-get under a private
# sources list and state directory (the archive's address taken from the system's own apt
# sources), unpacked with dpkg -x into build/gl-stacks/mesa25, and chosen for one process by
# its environment. Start the virtual display outside this script
# (xvfb-run ... gl-stack.sh zink CMD), so that the X server keeps the system's Mesa.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
stacks=${GL_STACKS_DIR:-$top/build/gl-stacks}
prefix=$stacks/mesa25
suite=bookworm-backports
# libegl-mesa0: Mesa's EGL, for the demo's headless runs, must be Mesa 25's with its drivers.
packages=(libgl1-mesa-dri libglx-mesa0 libegl-mesa0 mesa-libgallium mesa-vulkan-drivers libgbm1
          libdrm2 libdrm-amdgpu1 libdrm-intel1)
# Libraries Mesa 25 links that the system's Mesa does not pull in, and glxinfo to show which
# implementation answers: packages of the system's own release.
system_packages=(libvulkan1 libwayland-client0 mesa-utils)
# Debian 12 (bookworm) takes Mesa 25 from its backports; later releases have it.
release=$(. /etc/os-release 2>/dev/null && echo "${VERSION_CODENAME:-}")
if [ "$release" = bookworm ]; then
  backports=yes
else
  backports=""
  system_packages+=(mesa-vulkan-drivers)  # lavapipe, for zink
fi
# shellcheck source=debian-archive.sh
. "$top/tools/debian-archive.sh"

usage() {
  echo "usage: $0 {llvmpipe|mesa25-llvmpipe|zink} COMMAND [ARGS...] | $0 prepare" >&2
  exit 2
}

install_system_packages() {
  local missing=() p
  for p in "${system_packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
  done
  if [ ${#missing[@]} -gt 0 ]; then
    [ "$(id -u)" -eq 0 ] || { echo "missing packages: ${missing[*]} (install them as root)" >&2; exit 1; }
    echo "Installing ${missing[*]}"
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
  fi
}

prepare() {
  install_system_packages
  [ -n "$backports" ] || return 0
  # A prefix unpacked before EGL was among the packages is fetched again.
  [ -f "$prefix/.ready" ] && [ -f "$prefix/usr/lib/$multiarch/libEGL_mesa.so.0" ] && return 0
  local archive
  archive=$(debian_archive) || exit 1
  echo "Fetching Mesa 25 from $suite into $prefix (once)"
  local apt=$stacks/apt
  rm -rf "$apt" "$prefix"
  mkdir -p "$apt/lists/partial" "$apt/cache/archives/partial" "$apt/sources.list.d" \
    "$apt/debs" "$prefix"
  echo "deb [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] $archive $suite main" \
    >"$apt/sources.list"
  local options=(-o "Dir::Etc::SourceList=$apt/sources.list" -o "Dir::Etc::SourceParts=$apt/sources.list.d"
                 -o "Dir::State::Lists=$apt/lists" -o "Dir::Cache=$apt/cache"
                 -o APT::Sandbox::User=root)
  apt-get -qq "${options[@]}" update
  (cd "$apt/debs" && apt-get -qq "${options[@]}" download "${packages[@]/%//$suite}")
  local deb
  for deb in "$apt"/debs/*.deb; do dpkg -x "$deb" "$prefix"; done

  # The Vulkan loader finds lavapipe through its ICD file, whose library path must be absolute.
  local lib=$prefix/usr/lib/$multiarch
  mkdir -p "$prefix/icd"
  sed "s|\"library_path\": *\"[^\"]*\"|\"library_path\": \"$lib/libvulkan_lvp.so\"|" \
    "$prefix/usr/share/vulkan/icd.d/lvp_icd.json" >"$prefix/icd/lvp_icd.json"
  [ -f "$lib/libvulkan_lvp.so" ] && [ -f "$lib/dri/swrast_dri.so" ] &&
    [ -f "$lib/libEGL_mesa.so.0" ] ||
    { echo "Mesa 25 did not unpack as expected into $prefix" >&2; exit 1; }
  dpkg-deb -f "$(ls "$apt"/debs/mesa-libgallium_*.deb)" Version >"$prefix/.ready"
  echo "Mesa $(cat "$prefix/.ready") ready"
}

[ $# -ge 1 ] || usage
stack=$1
shift
multiarch=$(gcc -print-multiarch 2>/dev/null || echo x86_64-linux-gnu)
case $stack in
  prepare) prepare; exit 0 ;;
  llvmpipe) [ $# -ge 1 ] || usage; exec "$@" ;;
  mesa25-llvmpipe | zink) [ $# -ge 1 ] || usage ;;
  *) usage ;;
esac

prepare >&2
if [ -n "$backports" ]; then
  lib=$prefix/usr/lib/$multiarch
  export LD_LIBRARY_PATH=$lib${LD_LIBRARY_PATH:+:$LD_LIBRARY_PATH}
  export LIBGL_DRIVERS_PATH=$lib/dri
  [ "$stack" != zink ] || export VK_ICD_FILENAMES=$prefix/icd/lvp_icd.json
fi
if [ "$stack" = zink ]; then
  # zink refuses a CPU Vulkan device unless software rendering is asked for.
  export LIBGL_ALWAYS_SOFTWARE=1 GALLIUM_DRIVER=zink
  export XDG_RUNTIME_DIR=$stacks/runtime
  mkdir -p "$XDG_RUNTIME_DIR"
  chmod 0700 "$XDG_RUNTIME_DIR"
fi
exec "$@"
