# The benchmark's whole tour, one line per OpenGL stack: the frame time above, the GPU time
# of each pass below. Called by tools/benchmark-scaling.sh with
#   gnuplot -e "files='A.csv stackA B.csv stackB'" -e "output='out.png'" benchmark-tour.gp
set terminal pngcairo size 1400,900 font ",11"
set output output
set datafile separator ","
set key outside right top
set grid
# The same margins in both panels, so that their tour times line up.
set lmargin at screen 0.06
set rmargin at screen 0.80
set multiplot layout 2,1
stacks = words(files) / 2
file(i) = word(files, 2 * i - 1)
stack(i) = word(files, 2 * i)

set title "Frame time (wall, to the end of the swap)"
set ylabel "ms"
unset xlabel
plot for [i = 1:stacks] file(i) using 2:3 with lines lw 1.5 title stack(i)

set title "GPU time of each pass (timer queries)"
set xlabel "tour time (s)"
set ylabel "ms"
plot for [i = 1:stacks] file(i) using 2:6 with lines lw 1.5 dt i lc 1 title stack(i)." shaded pass", \
     for [i = 1:stacks] file(i) using 2:5 with lines lw 1.5 dt i lc 2 title stack(i)." shadow map", \
     for [i = 1:stacks] file(i) using 2:7 with lines lw 1.5 dt i lc 3 title stack(i)." particle draw", \
     for [i = 1:stacks] file(i) using 2:8 with lines lw 1.5 dt i lc 4 title stack(i)." particle step"
unset multiplot
