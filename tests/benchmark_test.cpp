// The benchmark's summary of frame times: nearest-rank percentiles, mean, frames per second.
#include "benchmark_mode.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(Benchmark, SummarisesFrameTimes) {
  std::vector<double> oneToHundred;
  for (int ms = 100; ms >= 1; --ms) oneToHundred.push_back(ms);  // any order
  std::vector<double> oneSlowInThirty(29, 10.0);
  oneSlowInThirty.push_back(100.0);
  struct Case {
    const char* what;
    std::vector<double> ms;
    FrameTimeSummary expected;
  };
  const Case cases[] = {
      {"none", {}, {0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0}},
      {"one frame", {20.0}, {1, 20.0, 20.0, 20.0, 20.0, 20.0, 50.0}},
      {"1 to 100 ms", oneToHundred, {100, 50.0, 50.5, 95.0, 99.0, 100.0, 1000.0 / 50.5}},
      // Nearest rank: the 95th percentile of 30 frames is the 29th smallest, the 99th the
      // 30th; the median of an even count is the lower middle.
      {"one slow frame in 30", oneSlowInThirty,
       {30, 10.0, 13.0, 10.0, 100.0, 100.0, 1000.0 / 13.0}},
      {"two frames", {10.0, 30.0}, {2, 10.0, 20.0, 30.0, 30.0, 30.0, 50.0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const FrameTimeSummary& expected = c.expected;
    const FrameTimeSummary summary = summariseFrameTimes(c.ms);
    EXPECT_EQ(summary.frames, expected.frames);
    EXPECT_DOUBLE_EQ(summary.median, expected.median);
    EXPECT_DOUBLE_EQ(summary.mean, expected.mean);
    EXPECT_DOUBLE_EQ(summary.p95, expected.p95);
    EXPECT_DOUBLE_EQ(summary.p99, expected.p99);
    EXPECT_DOUBLE_EQ(summary.max, expected.max);
    EXPECT_DOUBLE_EQ(summary.framesPerSecond, expected.framesPerSecond);
  }
}

TEST(Benchmark, SummaryLineHasEveryFigure) {
  EXPECT_EQ(frameTimeSummaryLine({30, 12.5, 13.0, 20.25, 31.0, 31.0, 1000.0 / 13.0}),
            "frames 30, median 12.500 ms, mean 13.000 ms, p95 20.250 ms, p99 31.000 ms, "
            "max 31.000 ms, 76.92 frames/s");
}

}  // namespace
