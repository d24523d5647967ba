// Per-pass GPU timer queries and the process's CPU clock.
#include "pass_timer.h"

#include <cstring>

#include "demo.h"

const char* const timedPassNames[timedPassCount] = {"shadow map", "shaded pass", "particle draw",
                                                    "particle step"};

int timedPassOf(const char* stepName) {
  for (int pass = 0; pass < timedPassCount; ++pass) {
    if (std::strcmp(stepName, timedPassNames[pass]) == 0) return pass;
  }
  return -1;
}

void createPassTimer(PassTimer& timer) {
  for (GLuint (&slot)[timedPassCount] : timer.queries) glGenQueries(timedPassCount, slot);
}

namespace {

// Whether every query of the slot has its result, without waiting.
bool slotComplete(const PassTimer& timer, int slot) {
  for (GLuint query : timer.queries[slot]) {
    GLint available = GL_FALSE;
    glGetQueryObjectiv(query, GL_QUERY_RESULT_AVAILABLE, &available);
    if (available == GL_FALSE) return false;
  }
  return true;
}

// Reads the slot's times (waiting for them if need be) and frees it.
void readSlot(PassTimer& timer, int slot, std::vector<PassTimes>& done) {
  PassTimes times;
  times.frame = timer.pendingFrame[slot];
  for (int pass = 0; pass < timedPassCount; ++pass) {
    GLuint64 nanoseconds = 0;
    glGetQueryObjectui64v(timer.queries[slot][pass], GL_QUERY_RESULT, &nanoseconds);
    times.ms[pass] = double(nanoseconds) / 1e6;
  }
  done.push_back(times);
  timer.pendingFrame[slot] = -1;
}

// The slot of the earliest frame not read yet; -1 when none is.
int oldestPendingSlot(const PassTimer& timer) {
  int oldest = -1;
  for (int slot = 0; slot < passTimerDepth; ++slot) {
    if (timer.pendingFrame[slot] >= 0 &&
        (oldest < 0 || timer.pendingFrame[slot] < timer.pendingFrame[oldest])) {
      oldest = slot;
    }
  }
  return oldest;
}

}  // namespace

void renderTimedFrame(Demo& demo, PassTimer& timer, std::vector<PassTimes>& done) {
  const long frame = timer.nextFrame++;
  const int slot = int(frame % passTimerDepth);
  // Frames are read oldest first: any before the slot's own frame go first.
  while (timer.pendingFrame[slot] >= 0) readSlot(timer, oldestPendingSlot(timer), done);
  for (const FrameStep& step : frameSteps) {
    const int pass = timedPassOf(step.name);
    if (pass < 0) {
      step.run(demo);
      continue;
    }
    glBeginQuery(GL_TIME_ELAPSED, timer.queries[slot][pass]);
    step.run(demo);
    glEndQuery(GL_TIME_ELAPSED);
  }
  timer.pendingFrame[slot] = frame;
}

void collectPassTimes(PassTimer& timer, bool wait, std::vector<PassTimes>& done) {
  for (;;) {
    const int oldest = oldestPendingSlot(timer);
    if (oldest < 0 || (!wait && !slotComplete(timer, oldest))) return;
    readSlot(timer, oldest, done);
  }
}

void releasePassTimer(PassTimer& timer) {
  for (GLuint (&slot)[timedPassCount] : timer.queries) {
    if (slot[0] != 0) glDeleteQueries(timedPassCount, slot);
    for (GLuint& query : slot) query = 0;
  }
  for (long& frame : timer.pendingFrame) frame = -1;
}
