// The video mode: the tour drawn on a fixed clock of 1/fps s a frame, off-screen at a size of
// its own, each frame resolved and read back through a ring of pixel-pack buffers (the frame
// read is a few frames old, so that reading never waits on the frame being drawn) and handed
// to the video's writer (video_encoder.h). The same command gives the same file.
#pragma once

#include "options.h"
#include "demo.h"
#include "video_encoder.h"

// A video's frames lie on the tour's grid of 1/fps s, as a run at that rate draws them: tour
// frame g is drawn at tour time g * (1/fps). The first is the first at or after `from`
// (its grid index), and the video holds those before `to`: (to - from) * fps frames when both
// are on the grid; 0 when `to` is not after `from`.
long videoFirstFrame(const VideoOptions& video);
long videoFrameCount(const VideoOptions& video);

// The tour time video frame `frame` (0 first) is drawn at.
double videoFrameTime(const VideoOptions& video, long frame);

// Sets what startDemo needs for a video: the clock stopped at tour time 0, the particles'
// seed fixed, the frames drawn off-screen at the --size, the camera deaf to the mouse and
// the keys; where there is a window system, a window of the --windowed size shows the frames
// as they are made. Call before startDemo.
void prepareVideo(DemoOptions& options);

// Draws the video's frames into `output` (prepared by prepareVideoOutput), printing the
// settings, the progress and, at the end, a line with the file, its size, its frames and
// the time taken. Returns the process's status: 0; or 1 when the user stopped it (Escape,
// Ctrl+C) or the video could not be written, with nothing left under the name asked for.
int runVideo(Demo& demo, const DemoOptions& options, const VideoOptions& video,
             VideoOutput& output);
