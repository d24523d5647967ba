// The frame's clock source.
#include "demo_clock.h"

#include "window.h"

namespace {

enum class ClockState { running, paused, fixed };

ClockState state = ClockState::running;
double heldReading = 0.0;   // the reading while paused or fixed
double pausedSeconds = 0.0;  // timer seconds spent paused so far, taken off every running reading
double (*timerSeconds)() = windowLibraryTime;

}  // namespace

double demoClockNow() {
  // A clock never paused reads its timer unchanged.
  return state == ClockState::running ? timerSeconds() - pausedSeconds : heldReading;
}

void setFixedDemoClock(double seconds) {
  state = ClockState::fixed;
  heldReading = seconds;
}

void pauseDemoClock(bool paused) {
  if (paused && state == ClockState::running) {
    heldReading = demoClockNow();
    state = ClockState::paused;
  } else if (!paused && state == ClockState::paused) {
    pausedSeconds = timerSeconds() - heldReading;
    state = ClockState::running;
  }
}

void setDemoClockTimer(double (*timer)()) { timerSeconds = timer != nullptr ? timer : windowLibraryTime; }

bool demoClockPaused() { return state == ClockState::paused; }
