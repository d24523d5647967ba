#!/usr/bin/env bash
# Makes the demo's packages for this Debian release: installs what is missing
# (tools/install-deps.sh --package), builds the demo as a user would (warnings as warnings;
# neither tests nor benchmarks), with the compiler and linker flags Debian builds its own
# packages with (dpkg-buildflags, every hardening option on), into build-package/, checks the desktop entry with
# desktop-file-validate, and runs CPack there, which leaves
#   build-package/room-demo_VERSION-1+debNN_amd64.deb      Depends from dpkg-shlibdeps
#   build-package/room-demo-VERSION-debianNN-x86_64.tar.gz the same installed tree
# and prints their names, sizes and the package's Depends line. Then lintian checks the .deb
# (with its pedantic and informational tags): every tag is printed, and an error or a warning
# fails the script, its tags left in build-package/lintian.log.
# Usage: package.sh [BUILD_DIR]  (BUILD_DIR: another build folder, used as it is configured)
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/install-deps.sh --package
# The package's folders and files get the usual modes (0755, 0644) whatever the user's umask
# (Debian 13 gives its users 002).
umask 022
build=${1:-build-package}
if [ $# -eq 0 ]; then
  # With the flags Debian builds its own packages with, every hardening option on.
  flags() { DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --get "$1"; }
  cmake -S . -B "$build" -DDEMO_WERROR=OFF -DDEMO_TESTS=OFF -DDEMO_BENCHMARKS=OFF \
    -DCMAKE_C_FLAGS="$(flags CPPFLAGS) $(flags CFLAGS)" \
    -DCMAKE_CXX_FLAGS="$(flags CPPFLAGS) $(flags CXXFLAGS)" \
    -DCMAKE_EXE_LINKER_FLAGS="$(flags LDFLAGS)" >/dev/null
fi
[ -f "$build/CMakeCache.txt" ] || { echo "package.sh: $build is not a configured build folder" >&2; exit 1; }
cmake --build "$build" -j "$(nproc)"

report=$(desktop-file-validate app/room-demo.desktop 2>&1) ||
  { echo "package.sh: app/room-demo.desktop is not a valid desktop entry: $report" >&2; exit 1; }

rm -f "$build"/room-demo_*.deb "$build"/room-demo-*.tar.gz
if ! (cd "$build" && cpack >cpack.log 2>&1); then
  # CMake's own errors give their place on one line and the reason on the next.
  reason=$(awk '/CMake Error/ { getline; while ($0 ~ /^ *$/) getline; sub(/^ +/, ""); print; exit }
                /[Ee]rror/ { print; exit }' "$build/cpack.log")
  echo "package.sh: cpack failed (see $build/cpack.log): $reason" >&2
  exit 1
fi
deb=$(ls "$build"/room-demo_*.deb)
tarball=$(ls "$build"/room-demo-*.tar.gz)
for file in "$deb" "$tarball"; do
  printf '%s: %s bytes (%s)\n' "$file" "$(stat -c %s "$file")" "$(du -h "$file" | cut -f1)"
done
echo "Depends: $(dpkg-deb -f "$deb" Depends)"
echo "Installed-Size: $(dpkg-deb -f "$deb" Installed-Size) KiB"

# lintian prints one tag a line, "E: ", "W: ", "I: ", "P: " (pedantic), "X: " (experimental)
# or "O: " (overridden) first; "N: " lines are its notes. It ends with status 1 for errors
# found, 2 when it could not check the package; any other line is a failure to check too.
log=$build/lintian.log
status=0
lintian --pedantic --display-info --display-experimental --tag-display-limit 0 "$deb" \
  >"$log" 2>&1 || status=$?
sed -i '/^running with root privileges is not recommended!$/d' "$log"
unchecked=$(grep -v -E '^([EWIPXO]|N): |^N:$' "$log" | head -n 1 || true)
if [ "$status" -gt 1 ] || [ -n "$unchecked" ]; then
  echo "package.sh: lintian did not check $deb (status $status, see $log): $unchecked" >&2
  exit 1
fi
grep -E '^[EWIPXO]: ' "$log" || true
errors=$(grep -c '^E: ' "$log" || true)
warnings=$(grep -c '^W: ' "$log" || true)
echo "lintian: $errors errors, $warnings warnings, $(grep -c '^[IPXO]: ' "$log" || true) other tags"
if [ "$errors" -ne 0 ] || [ "$warnings" -ne 0 ]; then
  echo "package.sh: lintian finds $errors errors and $warnings warnings in $deb (see $log)" >&2
  exit 1
fi
