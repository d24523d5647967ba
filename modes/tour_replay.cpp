// The fixed-clock replay of the tour.
#include "tour_replay.h"

#include <algorithm>

#include "camera.h"
#include "main_window.h"
#include "window.h"

namespace {

// Finishes a drawn frame; tells whether the user asked to stop. The cursor goes back to the
// camera's anchor, so that a moving mouse cannot turn the camera and change the pictures.
bool finishReplayFrame(Demo& demo) {
  const bool stop = finishFrame(demo);
  if (mainWindow != nullptr) putCursorAt(mainWindow, cursorAnchorX, cursorAnchorY);
  return stop;
}

}  // namespace

void setReplayClock(double step, long tourFrame) { setFixedDemoClock(double(tourFrame) * step); }

bool runFramesBefore(Demo& demo, double step, long from, long to, bool draw, bool stopsOnQuit) {
  for (long frame = from; frame < to; ++frame) {
    setReplayClock(step, frame);
    bool stop = false;
    if (draw) {
      renderFrame(demo);
      stop = finishReplayFrame(demo);
    } else {
      advanceFrameWithoutDrawing(demo);
      stop = quitRequested(demo);
    }
    if (stopsOnQuit && stop) return false;
  }
  return true;
}

ReplayResult replayTour(Demo& demo, const TourReplay& replay, const ReplayModeFrames& mode) {
  ReplayResult result;
  const long first = replay.firstFrame;
  const long warmUp = replay.warmUpFrames;
  // ---- Up to the first frame handed on: the warm-up draws the frames just before it (the
  // first grid frame again while there are none); any earlier ones run without drawing ----
  if (!runFramesBefore(demo, replay.step, 0, first - warmUp, replay.drawSkippedFrames,
                       replay.stopsOnQuit)) {
    result.stopped = true;
    return result;
  }
  // ---- The warm-up, then the frames handed on ----
  for (long index = -warmUp; index < replay.frames; ++index) {
    ReplayFrame frame;
    frame.index = index;
    frame.tourFrame = index < 0 ? std::max(0L, first + index) : first + index;
    frame.tourTime = double(frame.tourFrame) * replay.step;
    setReplayClock(replay.step, frame.tourFrame);
    const bool goOn = mode.draw(frame);
    if (index >= 0) ++result.framesHandedOn;
    const bool stop = finishReplayFrame(demo);
    if (mode.shown) mode.shown(frame);
    if (replay.stopsOnQuit && stop) {
      result.stopped = true;
      break;
    }
    if (!goOn) break;
  }
  return result;
}
