# Sourced by the tests that compare two renderings of the same frame made on different window
# systems or drivers, with the golden images' tolerance: `frames_differ A.png B.png SCRATCH`
# shrinks both to 320x180 by averaging (as the golden images are), and prints the number of
# pixels whose largest channel difference exceeds 5/255, then the largest difference. At most
# 57 pixels (0.1%) may differ: `frames_within_tolerance COUNT` says whether COUNT is within it.
frames_differ() {
  local a=$1 b=$2 scratch=$3 name
  for name in a b; do
    convert "${!name}" -filter box -resize '320x180!' -depth 8 "PNG24:$scratch/small-$name.png" ||
      return 1
  done
  local difference=(convert "$scratch/small-a.png" "$scratch/small-b.png" -compose difference
                    -composite -separate -evaluate-sequence max)
  "${difference[@]}" -threshold "$(awk 'BEGIN { print 5.5 / 255 * 100 }')%" \
    -format '%[fx:round(mean*w*h)] ' info: &&
    "${difference[@]}" -format '%[fx:round(maxima*255)]\n' info:
}

frames_within_tolerance() {
  [[ "$1" =~ ^[0-9]+$ ]] && [ "$1" -le 57 ]
}
