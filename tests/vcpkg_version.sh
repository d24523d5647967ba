#!/usr/bin/env bash
# vcpkg_version.sh VERSION VCPKG_JSON: the manifest vcpkg builds the demo from carries the
# project's version, VERSION as CMake's project() gives it, in its one version field.
set -u
. "$(dirname "$0")/lib.sh"
version=$1 manifest=$2
fields=$(grep -o '"version[a-z-]*" *: *"[^"]*"' "$manifest")
if [ "$(grep -c . <<<"$fields")" -ne 1 ]; then
  fail "$manifest has not one version field but: ${fields:-none}"
  exit 1
fi
if [ "$fields" != "\"version\": \"$version\"" ]; then
  fail "$manifest says $fields, but the project's version (CMakeLists.txt's project()) is $version"
  exit 1
fi
echo "vcpkg_version: $manifest says version $version, as project() does"
