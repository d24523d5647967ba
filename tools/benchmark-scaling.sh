#!/usr/bin/env bash
# How the demo's frame time grows with its work, on llvmpipe and on zink (tools/gl-stack.sh):
# for each stack, the benchmark (room_demo --benchmark) is run once per row below, FRAMES
# frames (default 30) from tour time FROM (default 22 s: the snow moving, the globe in view),
# each in a window on a virtual 3840x2160 screen:
#   default     100000 flakes, a 2048 shadow map, 4 samples, 1920x1080 (measured first and
#               again last, to show how much the machine drifted in between)
#   flakes      10K, 100K, 1M, 4M
#   shadow map  1024, 2048, 4096, 8192
#   samples     0, 2, 4, 8
#   window      1280x720, 1920x1080, 2560x1440, 3840x2160
# Six rows run the default settings (the two "default" rows and the default of each kind),
# spread over the run: their median is the baseline, and their spread is printed. Each row
# gives the median frame time, its ratio to the baseline, and the median GPU time of the pass
# the row's work lands in. Before the rows, one unrecorded run per stack fills the driver's
# shader cache (zink's first run compiles its pipelines). Then the whole tour (900 frames)
# once per stack at the default settings, plotted with gnuplot: frame time and per-pass GPU
# time (with --no-tour the plot is redrawn from the last tour run's files, if any).
#
# Writes build/scaling/ (every run's CSV and output, scaling.md) and docs/benchmark-tour.png,
# and puts the table into docs/measuring.md between its scaling markers. Takes about half an
# hour on two cores; run it on an otherwise idle machine:
#   bash tools/benchmark-scaling.sh [--frames N] [--from SECONDS] [--stacks "llvmpipe zink"]
#                                   [--no-tour] [--table-only]
# --table-only measures nothing: it remakes the table, docs/measuring.md's copy and the plot
# from the files of the last run.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"
. tests/lib.sh
frames=30
from=22
stacks="llvmpipe zink"
tour=1
measure=1
while [ $# -gt 0 ]; do
  case $1 in
    --frames) frames=$2; shift 2 ;;
    --from) from=$2; shift 2 ;;
    --stacks) stacks=$2; shift 2 ;;
    --no-tour) tour=0; shift ;;
    --table-only) measure=0; tour=0; shift ;;
    *) echo "benchmark-scaling.sh: unknown argument '$1' (see the comment at its top)" >&2; exit 2 ;;
  esac
done

command -v gnuplot >/dev/null || bash tools/install-deps.sh --plot
[ -x build/room_demo ] || bash tools/build.sh
bash tools/gl-stack.sh prepare >/dev/null
out=$top/build/scaling
mkdir -p "$out"
display=(virtual_display --screen 3840x2160x24)

# The rows: name, the work's size against the default, the pass it lands in (CSV column),
# and the options.
rows=(
  "default|1|shaded|"
  "flakes 10K|0.1|particle draw + step|--particles 10000"
  "flakes 100K|1|particle draw + step|--particles 100000"
  "flakes 1M|10|particle draw + step|--particles 1000000"
  "flakes 4M|40|particle draw + step|--particles 4000000"
  "shadow map 1024|0.25|shadow|--shadow-map-size 1024"
  "shadow map 2048|1|shadow|--shadow-map-size 2048"
  "shadow map 4096|4|shadow|--shadow-map-size 4096"
  "shadow map 8192|16|shadow|--shadow-map-size 8192"
  "samples 0|0|shaded|--samples 0"
  "samples 2|0.5|shaded|--samples 2"
  "samples 4|1|shaded|--samples 4"
  "samples 8|2|shaded|--samples 8"
  "window 1280x720|0.44|shaded|--windowed 1280x720"
  "window 1920x1080|1|shaded|--windowed 1920x1080"
  "window 2560x1440|1.78|shaded|--windowed 2560x1440"
  "window 3840x2160|4|shaded|--windowed 3840x2160"
  "default again|1|shaded|"
)

# median FILE COLUMN...: the median (lower middle) of the sum of the columns over the rows.
median() {
  local file=$1
  shift
  tr -d '\r' <"$file" | awk -F, -v columns="$*" 'NR > 1 {
      n = split(columns, c, " "); sum = 0
      for (i = 1; i <= n; ++i) sum += $c[i]
      print sum
    }' | sort -g | awk '{ v[NR] = $1 } END { if (NR) print v[int((NR + 1) / 2)]; else print "" }'
}

pass_columns() {
  case $1 in
    shadow) echo 5 ;;
    shaded) echo 6 ;;
    "particle draw + step") echo 7 8 ;;
  esac
}

for stack in $stacks; do
  [ "$measure" = 1 ] || break
  results=$out/$stack.txt
  : >"$results"
  renderer=""
  echo "== $stack: filling the shader cache"
  (cd build && "${display[@]}" bash ../tools/gl-stack.sh "$stack" ./room_demo --benchmark=10 \
     --benchmark-from "$from" --csv "$out/$stack-cache.csv" --windowed 1920x1080 \
     </dev/null >"$out/$stack-cache.log" 2>&1)
  for row in "${rows[@]}"; do
    IFS='|' read -r name work pass options <<<"$row"
    slug=$(echo "$name" | tr ' ' '-')
    csv=$out/$stack-$slug.csv
    log=$out/$stack-$slug.log
    windowed=(--windowed 1920x1080)
    [[ "$options" == *--windowed* ]] && windowed=()
    echo "== $stack: $name"
    # shellcheck disable=SC2086
    if (cd build && "${display[@]}" bash ../tools/gl-stack.sh "$stack" ./room_demo \
          --benchmark="$frames" --benchmark-from "$from" --csv "$csv" "${windowed[@]}" \
          $options </dev/null >"$log" 2>&1); then
      summary=$(benchmark_summary "$csv" || true)
      samples=$(figure "$log" settings samples)
      [ -n "$renderer" ] || renderer=$(tr -d '\r' <"$log" | sed -n 's/^renderer: //p')
      # shellcheck disable=SC2046
      echo "$name|$work|$pass|$(median "$csv" 3)|$(median "$csv" $(pass_columns "$pass"))|$samples" \
        >>"$results"
      echo "   $summary"
    else
      reason=$(tr -d '\r' <"$log" | grep -v '^Compiling\|^Linking\|^Loading' | tail -n 1)
      echo "$name|$work|$pass|||${reason#room_demo: }" >>"$results"
      echo "   not run: $reason"
    fi
  done
  echo "$renderer" >"$out/$stack.renderer"
  if [ "$tour" = 1 ]; then
    echo "== $stack: the whole tour"
    (cd build && "${display[@]}" bash ../tools/gl-stack.sh "$stack" ./room_demo --benchmark \
       --csv "$out/$stack-tour.csv" --windowed 1920x1080 </dev/null >"$out/$stack-tour.log" 2>&1)
    echo "   $(benchmark_summary "$out/$stack-tour.csv")"
  fi
done

# ---- The table ----
# The rows run at the default settings.
defaults='^(default|default again|flakes 100K|shadow map 2048|samples 4|window 1920x1080)\|'
baseline() { grep -E "$defaults" "$out/$1.txt" | cut -d'|' -f4 | sort -g | awk '{ v[NR] = $1 } END { print (v[int((NR + 1) / 2)] + v[int(NR / 2) + 1]) / 2 }'; }
table=$out/scaling.md
{
  printf '| row | work ×'
  for stack in $stacks; do printf ' | %s ms | ×default | pass ms' "$stack"; done
  printf ' |\n|---|---'
  for stack in $stacks; do printf '|---|---|---'; done
  printf '|\n'
  for i in "${!rows[@]}"; do
    IFS='|' read -r name work pass _ <<<"${rows[$i]}"
    printf '| %s | %s' "$name" "$work"
    for stack in $stacks; do
      IFS='|' read -r _ _ _ ms passMs note <<<"$(sed -n "$((i + 1))p" "$out/$stack.txt")"
      if [ -z "$ms" ]; then
        printf ' | refused¹ | | '
        continue
      fi
      ratio=$(awk -v a="$ms" -v b="$(baseline "$stack")" 'BEGIN { printf "%.2f", a / b }')
      extra=""
      [[ "$name" == samples* ]] && [ "$note" != "${name#samples }" ] && extra=" ($note given)"
      printf ' | %.1f%s | %s | %.1f (%s)' "$ms" "$extra" "$ratio" "$passMs" "$pass"
    done
    printf ' |\n'
  done
  printf '\n'
  for stack in $stacks; do
    spread=$(grep -E "$defaults" "$out/$stack.txt" | cut -d'|' -f4 | sort -g | tr '\n' ' ')
    printf -- '- %s: %s. The six runs at the default settings: %sms; the baseline is their median, %.1f ms.\n' \
      "$stack" "$(cat "$out/$stack.renderer")" "$spread" "$(baseline "$stack")"
  done
  for stack in $stacks; do
    grep -v '^[^|]*|[^|]*|[^|]*|[0-9]' "$out/$stack.txt" | while IFS='|' read -r name _ _ _ _ reason; do
      printf -- '- ¹ %s, %s: %s.\n' "$stack" "$name" "$reason"
    done
  done
  printf -- '- %s frames from tour time %s s per row, each in a window on a 3840x2160 virtual screen;' \
    "$frames" "$from"
  printf ' made by `bash tools/benchmark-scaling.sh` on %s.\n' "$(date +%Y-%m-%d)"
} >"$table"
cat "$table"

# Into docs/measuring.md, between its markers.
if grep -q '<!-- scaling table -->' docs/measuring.md; then
  awk -v table="$table" '
    /<!-- scaling table -->/ { print; while ((getline line < table) > 0) print line; skip = 1; next }
    /<!-- end of scaling table -->/ { skip = 0 }
    !skip' docs/measuring.md >"$out/measuring.md" && mv "$out/measuring.md" docs/measuring.md
fi

# ---- The plot ----
plot=()
for stack in $stacks; do
  [ -e "$out/$stack-tour.csv" ] && plot+=("$out/$stack-tour.csv" "$stack")
done
if [ ${#plot[@]} -gt 0 ]; then
  gnuplot -e "files='${plot[*]}'" -e "output='$top/docs/benchmark-tour.png'" tools/benchmark-tour.gp
  echo "plot: docs/benchmark-tour.png"
fi
