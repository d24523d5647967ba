#!/usr/bin/env bash
# recompress-png.sh FILE.png...: rewrites each PNG with ImageMagick's strongest compression
# (8-bit RGB, zlib level 9, the adaptive row filter), about 40% smaller than the capture
# tool's, and fails unless the pixels read back the same (ImageMagick's compare: 0 pixels
# differ). For the full-size golden references, which are kept in git.
set -euo pipefail
for png in "$@"; do
  packed=$(mktemp --suffix=.png)
  convert "$png" -strip -define png:compression-level=9 -define png:compression-filter=5 \
    -define png:compression-strategy=1 "PNG24:$packed"
  differing=$(compare -metric AE "$png" "$packed" null: 2>&1 || true)
  if [ "$differing" != 0 ]; then
    rm -f "$packed"
    echo "recompress-png.sh: $png changed in recompressing ($differing pixels differ)" >&2
    exit 1
  fi
  echo "$png: $(stat -c %s "$png") bytes, $(stat -c %s "$packed") recompressed"
  mv "$packed" "$png"
  chmod 644 "$png"
done
