// The clock every frame reads: GLFW's timer, unless a benchmark has stopped it at a time of
// its own so that each frame sees exactly the tour time it is given, at any speed.
#pragma once

// Seconds: glfwGetTime(), or the reading last given to setFixedDemoClock.
double demoClockNow();

// From now on demoClockNow returns `seconds`, until the next call.
void setFixedDemoClock(double seconds);
