#!/usr/bin/env bash
# Checks GLSL files offline with glslangValidator, each as the stage its extension names.
# Usage: glsl_stages_valid.sh LIMITS.conf FILE...
set -u
. "$(dirname "$0")/lib.sh"
limits=$1
shift
for file in "$@"; do
  case "$file" in
    *.vertexshader) stage=vert ;;
    *.geometryshader) stage=geom ;;
    *.fragmentshader) stage=frag ;;
    *.computeshader) stage=comp ;;
    *) fail "$file: no stage for this extension"; continue ;;
  esac
  if glslangValidator -S "$stage" "$limits" "$file" >/dev/null; then
    echo "$file: valid $stage stage"
  else
    glslangValidator -S "$stage" "$limits" "$file"
    fail "$file: not a valid $stage stage"
  fi
done
exit $failed
