// The benchmark mode: the tour drawn on a fixed clock of 1/30 s a frame, so that every run
// draws the same frames at any speed; each frame's wall, CPU and per-pass GPU time written
// to a CSV, and a summary of the frame times.
#pragma once

#include <string>
#include <vector>

#include "options.h"
#include "demo.h"

// Frames drawn before the first measured one, and not counted: the driver builds its shader
// variants and fills its caches on the first frames.
constexpr int benchmarkWarmUpFrames = 10;

// Frame times in milliseconds, summed up. Percentiles are nearest-rank: the smallest time
// that at least that share of the frames does not exceed.
struct FrameTimeSummary {
  int frames = 0;
  double median = 0.0;
  double mean = 0.0;
  double p95 = 0.0;
  double p99 = 0.0;
  double max = 0.0;
  double framesPerSecond = 0.0;  // frames over their summed time; 0 with no frames
};

FrameTimeSummary summariseFrameTimes(std::vector<double> milliseconds);

// "frames N, median X ms, mean X ms, p95 X ms, p99 X ms, max X ms, X frames/s".
std::string frameTimeSummaryLine(const FrameTimeSummary& summary);

// The CSV's header line, without the line end.
extern const char* const benchmarkCsvHeader;

// Sets what startDemo needs for a benchmark: the clock stopped at tour time 0, the
// particles' seed fixed. Call before startDemo.
void prepareBenchmark(DemoOptions& options);

// Runs the benchmark on a demo started with prepareBenchmark's options: prints the renderer
// and the options in force, draws the warm-up and the measured frames, writes the CSV and
// the screenshot if asked (at the paths given, relative to the working directory), and
// prints the summary line last. Returns the process's status: 0, or 1 when a file cannot be
// written or the user stopped the run with Escape (the frames measured until then are still
// written).
int runBenchmark(Demo& demo, const DemoOptions& options, const BenchmarkOptions& benchmark);
