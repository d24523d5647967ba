#!/usr/bin/env bash
# Checks every GLSL file under the given shader folder with glslangValidator, stage by the
# file's extension; a file whose extension names no stage is an error too.
set -u
folder=$1
command -v glslangValidator >/dev/null || { echo "glslangValidator missing (glslang-tools)"; exit 1; }

failures=0
checked=0
for file in "$folder"/*; do
  [ -f "$file" ] || continue
  case "$file" in
    *.vertexshader) stage=vert ;;
    *.fragmentshader) stage=frag ;;
    *.geometryshader) stage=geom ;;
    *.computeshader) stage=comp ;;
    *) echo "FAIL $file: no shader stage for this extension"; failures=$((failures + 1)); continue ;;
  esac
  if output=$(glslangValidator -S "$stage" "$file" 2>&1); then
    echo "ok   $stage $(basename "$file")"
  else
    echo "FAIL $stage $file"; echo "$output" | sed 's/^/     /'
    failures=$((failures + 1))
  fi
  checked=$((checked + 1))
done

[ "$checked" -gt 0 ] || { echo "no shader files under $folder"; exit 1; }
echo "$checked files checked, $failures failed"
[ "$failures" -eq 0 ]
