#!/usr/bin/env bash
# Checks GLSL files offline with glslangValidator, each as the stage its extension names.
# Usage: glsl_stages_valid.sh LIMITS.conf FILE...
set -u
limits=$1
shift
failed=0
for file in "$@"; do
  case "$file" in
    *.vertexshader) stage=vert ;;
    *.geometryshader) stage=geom ;;
    *.fragmentshader) stage=frag ;;
    *.computeshader) stage=comp ;;
    *) echo "$file: no stage for this extension"; failed=1; continue ;;
  esac
  if glslangValidator -S "$stage" "$limits" "$file" >/dev/null; then
    echo "$file: valid $stage stage"
  else
    glslangValidator -S "$stage" "$limits" "$file"
    failed=1
  fi
done
exit $failed
