// The clock every frame reads: the window library's timer, which a pause stops and a resume lets run on
// from where it stopped, unless a benchmark has fixed it at a time of its own so that each
// frame sees exactly the tour time it is given, at any speed.
#pragma once

// The tour's frame at 30 frames a second: the step of the fixed clock of the benchmark and
// the capture, and the step in which the camera integrates a long frame's travel.
constexpr double tourFrameStep = 1.0 / 30.0;

// Seconds: the timer's reading (windowLibraryTime() by default) less the time spent paused, the
// reading at which the clock is paused, or the reading last given to setFixedDemoClock.
double demoClockNow();

// From now on demoClockNow returns `seconds`, until the next call.
void setFixedDemoClock(double seconds);

// The timer a running clock reads, in seconds: the window library's (windowLibraryTime) unless given another
// here, such as a test's own, which then sees exactly the readings it sets however long the
// machine takes between setting and reading. Null gives the window library's back.
void setDemoClockTimer(double (*timer)());

// Stops the clock at its current reading, or (`paused` false) lets it run on from there.
// Pausing a paused clock or resuming a running one does nothing.
void pauseDemoClock(bool paused);

// Whether the clock is paused.
bool demoClockPaused();
