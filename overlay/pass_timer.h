// Timing the demo's frames: the GPU time of each pass from timer queries that are read back
// frames later, so that reading them never waits on the frame being drawn, and the process's
// CPU time. The benchmark mode and frame_bench both measure with this.
#pragma once

#include <GL/glew.h>

#include <vector>

struct Demo;

// The frame steps that are timed on the GPU, by their order in the frame.
enum TimedPass { shadowMapTimed, shadedPassTimed, particleDrawTimed, particleStepTimed,
                 timedPassCount };

// Their names in frameSteps: "shadow map", "shaded pass", "particle draw", "particle step".
extern const char* const timedPassNames[timedPassCount];

// The timed pass a frame step is, by its name; -1 for a step that is not timed.
int timedPassOf(const char* stepName);

// One frame's GPU times, in milliseconds.
struct PassTimes {
  long frame = 0;  // the count given to renderTimedFrame
  double ms[timedPassCount] = {};
};

// Query sets for the frames still in flight: slot f % passTimerDepth holds frame f's.
constexpr int passTimerDepth = 4;

struct PassTimer {
  GLuint queries[passTimerDepth][timedPassCount] = {};
  long pendingFrame[passTimerDepth] = {-1, -1, -1, -1};  // -1: the slot is free
  long nextFrame = 0;  // the count of the next frame drawn
};

// Makes the queries. Needs the window's context current.
void createPassTimer(PassTimer& timer);

// Runs the demo's frame steps as renderFrame does, each timed pass between the begin and
// end of its GL_TIME_ELAPSED query; a step that makes no GL call times as 0. When the frame
// `passTimerDepth` frames back has not been read yet, first waits for its times and appends
// them to `done`.
void renderTimedFrame(Demo& demo, PassTimer& timer, std::vector<PassTimes>& done);

// Appends to `done`, oldest first, the times of the frames whose queries have completed,
// stopping at the first that has not; with `wait`, waits for them all.
void collectPassTimes(PassTimer& timer, bool wait, std::vector<PassTimes>& done);

// Deletes the queries; a second call does nothing.
void releasePassTimer(PassTimer& timer);
