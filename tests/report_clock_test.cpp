// Frame step and once-per-second report on given clock readings.
#include "report_clock.h"
#include "test_files.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

// Feeds the readings to a fresh clock started at `start` and returns every report line.
std::vector<std::string> reportsFor(double start, const std::vector<double>& readings) {
  std::FILE* out = openScratchFile();
  ReportClock clock;
  startReportClock(clock, start);
  for (double now : readings) tickReportClock(clock, now, out);
  std::rewind(out);
  std::vector<std::string> lines;
  char line[128];
  while (std::fgets(line, sizeof line, out)) lines.emplace_back(line);
  std::fclose(out);
  return lines;
}

std::vector<double> steadyFrames(double start, double frameLength, int count) {
  std::vector<double> readings;
  for (int i = 1; i <= count; ++i) readings.push_back(start + i * frameLength);
  return readings;
}

TEST(ReportClock, SteadyRatesReportOncePerSecond) {
  struct Case {
    double framesPerSecond;
    const char* line;
  };
  for (const Case& c : {Case{60.0, "16.666667 ms/frame\n"}, Case{100.0, "10.000000 ms/frame\n"}}) {
    // Readings a hair past each frame boundary, as a real clock gives them.
    const double frame = 1.0 / c.framesPerSecond + 1e-9;
    const auto lines = reportsFor(0.0, steadyFrames(0.0, frame, int(c.framesPerSecond) * 3 + 1));
    ASSERT_EQ(lines.size(), 3u) << c.framesPerSecond;
    for (const auto& line : lines) EXPECT_EQ(line, c.line);
  }
}

TEST(ReportClock, AStallReportsOnceAndTheWindowStartsAgain) {
  struct Case {
    const char* name;
    std::vector<double> readings;
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      // One frame ending at 3.0 s: one report of its length, not one per second missed;
      // the frames after it fall in a new window that starts at 3.0 s.
      {"a 3-second frame", {3.0, 3.01, 3.02, 3.03}, {"3000.000000 ms/frame\n"}},
      {"a 15-second stall among frames of a tenth", {0.1, 0.2, 15.2, 15.3, 16.3},
       {"5066.666667 ms/frame\n", "500.000000 ms/frame\n"}},
      // Between one and two seconds the window still advances by one second.
      {"a frame of 1.5 s", {1.5, 1.6, 2.1}, {"1000.000000 ms/frame\n", "500.000000 ms/frame\n"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(reportsFor(0.0, c.readings), c.lines) << c.name;
  }
}

TEST(ReportClock, WindowAdvancesByWholeSeconds) {
  std::FILE* out = openScratchFile();
  ReportClock clock;
  startReportClock(clock, 10.0);
  tickReportClock(clock, 11.25, out);
  EXPECT_DOUBLE_EQ(clock.reportStartTime, 11.0);  // not restarted at the reading
  EXPECT_EQ(clock.frameCount, 0);
  tickReportClock(clock, 11.5, out);
  EXPECT_EQ(clock.frameCount, 1);
  std::fclose(out);
}

TEST(ReportClock, DeltaIsTheStepSinceThePreviousReading) {
  std::FILE* out = openScratchFile();
  ReportClock clock;
  startReportClock(clock, 2.0);
  EXPECT_FLOAT_EQ(tickReportClock(clock, 2.5, out), 0.5f);
  EXPECT_FLOAT_EQ(tickReportClock(clock, 2.75, out), 0.25f);
  EXPECT_DOUBLE_EQ(clock.lastFrameTime, 2.75);
  std::fclose(out);
}

}  // namespace
