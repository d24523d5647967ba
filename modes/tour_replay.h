// The tour replayed on a fixed clock, the one loop of every run that draws set frames: the
// benchmark, the video, the capture tool and frame_bench. Frame k of the tour's grid is drawn
// at tour time k * step whatever the machine's speed, so that one command gives one set of
// pictures. The replay runs the grid's frames before the first without drawing (the camera and
// the snow arrive where a drawn run would leave them, in a fraction of the time), draws the
// warm-up frames, then hands each frame to the mode, finishes it (swap or fence, and events)
// and stops when the user asks: Escape, a close request, or Ctrl+C.
#pragma once

#include <functional>

#include "demo.h"
#include "demo_clock.h"

// A frame the replay hands to its mode.
struct ReplayFrame {
  long index = 0;      // 0 for the first frame handed on, counting up; warm-up frames are
                       // negative, -warmUpFrames first
  long tourFrame = 0;  // its frame on the tour's grid
  double tourTime = 0.0;  // the clock's reading while it is drawn: tourFrame * step
};

struct TourReplay {
  double step = tourFrameStep;  // seconds of tour between two frames
  long firstFrame = 0;          // the grid frame of the first frame handed on
  long frames = 1;              // frames handed on
  // Frames drawn just before the first and not handed on as measured ones: the grid frames
  // before it, or the first grid frame again while there are none. The driver builds its
  // shader variants and fills its caches on the first frames.
  int warmUpFrames = 0;
  bool drawSkippedFrames = false;  // the frames before are drawn and swapped, not only run
  bool stopsOnQuit = true;         // Escape, a close request or Ctrl+C end the replay
};

// What the mode does with a frame: `draw` draws it (the replay has set the clock) up to the
// swap and says whether the replay goes on after it; `shown`, when given, runs after its swap
// and event poll.
struct ReplayModeFrames {
  std::function<bool(const ReplayFrame&)> draw;
  std::function<void(const ReplayFrame&)> shown;
};

struct ReplayResult {
  long framesHandedOn = 0;  // frames given to `draw`, warm-up frames not counted
  bool stopped = false;     // the user asked to stop
};

// Runs the replay; returns how far it came.
ReplayResult replayTour(Demo& demo, const TourReplay& replay, const ReplayModeFrames& mode);

// Sets the fixed clock to grid frame `tourFrame` of a replay of `step`.
void setReplayClock(double step, long tourFrame);

// Runs the grid frames from `from` up to (not including) `to` without drawing, each at its
// tour time (drawn and swapped when `draw`). False when `stopsOnQuit` and the user asked to
// stop; the frames after that are not run.
bool runFramesBefore(Demo& demo, double step, long from, long to, bool draw, bool stopsOnQuit);
