// The report clock: each frame's time step and the once-a-second frame-time report, the
// "ms/frame" line.
#pragma once

#include <cstdio>

struct ReportClock {
  double lastFrameTime = 0.0;    // clock reading of the previous frame, seconds
  double reportStartTime = 0.0;  // start of the current one-second report window
  int frameCount = 0;            // frames counted since reportStartTime
};

// Starts both the frame and the report window at `now`.
void startReportClock(ReportClock& clock, double now);

// Takes this frame's reading `now`: returns the step since the previous frame as float
// seconds and prints "%f ms/frame" to `report` (unless it is null) when the report window
// has run a whole second. The window advances by exactly one second per report. When two
// seconds or more have passed (a stall), one report gives the average over that whole time
// instead, and the window starts again at `now`.
float tickReportClock(ReportClock& clock, double now, std::FILE* report);
