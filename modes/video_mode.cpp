// The video mode's frame loop: draw, resolve, read back asynchronously, hand to the writer.
#include "video_mode.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <string>
#include <string_view>

#include "demo_clock.h"
#include "overlay.h"
#include "readback_ring.h"
#include "system.h"
#include "mode.h"
#include "output_files.h"
#include "tour_replay.h"
#include "window.h"
#include "window_system.h"

namespace {

using WallClock = std::chrono::steady_clock;

// The progress line is redrawn at most this often on a terminal, in seconds; elsewhere (a
// file, a pipe) a plain line is printed at most this often.
constexpr double terminalProgressInterval = 0.25;
constexpr double plainProgressInterval = 5.0;

double secondsSince(WallClock::time_point start) {
  return std::chrono::duration<double>(WallClock::now() - start).count();
}

// Shows the resolved frame in the window, scaled to fit with its proportions kept. A window
// with samples of its own cannot take a scaled blit; it shows nothing.
void showInWindow(const Demo& demo, int windowSamples) {
  // The frame itself is already drawn and its readback started by the time this runs, so leaving
  // early here costs the video nothing.
  if (!demo.abilities.swap || windowSamples > 0) return;
  int width = 0, height = 0;
  windowFramebufferSize(demo.window, width, height);
  // A window can have a framebuffer of zero size, for example while minimised; there is nothing to
  // scale to then.
  if (width <= 0 || height <= 0) return;
  const FrameTarget& target = demo.frameTarget;
  // The smaller ratio makes both sides fit. A 1920x1080 frame in a 960x600 window has ratios 0.5
  // and 0.556, so it is shown at 960x540 with x = 0 and y = 30.
  const double scale =
      std::min(double(width) / target.width, double(height) / target.height);
  // The cast cuts the fraction off, so a very narrow picture could reach 0; each side keeps at
  // least one pixel.
  const int shownWidth = std::max(1, int(target.width * scale));
  const int shownHeight = std::max(1, int(target.height * scale));
  const int x = (width - shownWidth) / 2;
  const int y = (height - shownHeight) / 2;
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
  // The blit covers only the picture's rectangle. Without the clear, the bars beside it would show
  // whatever the back buffer held.
  glClear(GL_COLOR_BUFFER_BIT);
  glBlitNamedFramebuffer(target.outputFramebuffer, 0, 0, 0, target.width, target.height, x, y,
                         x + shownWidth, y + shownHeight, GL_COLOR_BUFFER_BIT, GL_LINEAR);
}

// "1.5 MB", "230 kB", "12 bytes".
std::string sizeText(std::uintmax_t bytes) {
  // The units are decimal: 1540000 bytes give "1.5 MB" and 230400 give "230 kB".
  char text[32];
  if (bytes >= 1000000) {
    std::snprintf(text, sizeof text, "%.1f MB", double(bytes) / 1e6);
  } else if (bytes >= 1000) {
    std::snprintf(text, sizeof text, "%.0f kB", double(bytes) / 1e3);
  } else {
    std::snprintf(text, sizeof text, "%ju bytes", bytes);
  }
  return text;
}

// The progress: on a terminal one line redrawn in place, elsewhere a plain line now and then.
struct Progress {
  // Stays false until the first video frame sets it, so a run that ends earlier prints no closing
  // progress line.
  bool terminal = false;
  WallClock::time_point start;
  WallClock::time_point lastShown;
  bool shownOnTerminal = false;
};

// Called after every frame, but prints only when the interval has passed. The last call skips that
// wait, so that a terminal ends on the final count.
void showProgress(Progress& progress, long done, long total, bool last) {
  const double interval = progress.terminal ? terminalProgressInterval : plainProgressInterval;
  const WallClock::time_point now = WallClock::now();
  if (!last && std::chrono::duration<double>(now - progress.lastShown).count() < interval) return;
  // Away from a terminal the closing lines of the run follow anyway, so no extra progress line is
  // printed.
  if (last && !progress.terminal) return;
  progress.lastShown = now;
  const double elapsed = std::chrono::duration<double>(now - progress.start).count();
  // The average since the start, not the current speed: 300 of 1800 frames after 10 s are 30.0
  // frames/s, which leaves 1500 / 30 = 50 s. Both divisions are guarded, since no time may have
  // passed yet.
  const double rate = elapsed > 0.0 ? double(done) / elapsed : 0.0;
  const double left = rate > 0.0 ? double(total - done) / rate : 0.0;
  char line[128];
  std::snprintf(line, sizeof line, "frame %ld of %ld, %.1f frames/s, %.0f s left", done, total,
                rate, left);
  if (progress.terminal) {
    // Spaces clear what a longer line before left; the cursor goes back to the start.
    std::printf("\r%-60s", line);
    progress.shownOnTerminal = true;
  } else {
    std::printf("%s\n", line);
  }
  // The terminal's line has no newline, so it could otherwise sit in the output buffer unseen.
  std::fflush(stdout);
}

// Ends the line the terminal's progress left open.
void endProgressLine(Progress& progress) {
  if (progress.shownOnTerminal) std::printf("\n");
  progress.shownOnTerminal = false;
}

}  // namespace

long videoFirstFrame(const VideoOptions& video) {
  // Rounds up to the first grid frame at or after the start: 1.51 s at 30 frames/s is 45.3, so
  // frame 46. The 1e-6 absorbs floating-point error, or a product a hair above 90 would give 91.
  return long(std::ceil(video.from * video.fps - 1e-6));
}

// Both ends are rounded the same way and the end is left out: 0 to 30 s at 60 frames/s gives 1800
// frames, 0 to 1799. A video ending at 10 s and another starting there therefore share no frame. A
// reversed range gives 0.
long videoFrameCount(const VideoOptions& video) {
  const long end = long(std::ceil(video.to * video.fps - 1e-6));
  return std::max(0L, end - videoFirstFrame(video));
}

double videoFrameTime(const VideoOptions& video, long frame) {
  // Multiplies by 1/fps, as the replay does with its step, instead of dividing by fps, so that the
  // time printed is exactly the clock's reading.
  return double(videoFirstFrame(video) + frame) * (1.0 / video.fps);
}

void prepareVideo(DemoOptions& options) {
  setFixedDemoClock(0.0);
  options.fixedSeed = true;
  options.offscreen = true;
  options.cameraIgnoresInput = true;
  options.window.windowed = true;  // never full screen: the window only shows the frames
}

int runVideo(Demo& demo, const DemoOptions& options, const VideoOptions& video,
             VideoOutput& output) {
  // Ctrl+C has to end the replay through its stop result, so that the cleanup below runs and the
  // unfinished file is removed.
  stopOnInterrupt();
  // The clock's own report would count fixed tour seconds, not wall time.
  demo.frameTimeReport = nullptr;
  const long first = videoFirstFrame(video);
  // checkVideoTimes has turned away an empty range, so count - 1 below is a real frame.
  const long count = videoFrameCount(video);
  const double step = 1.0 / video.fps;
  const FrameTarget& target = demo.frameTarget;
  std::printf("room_demo video: %s, %s, %dx%d, %ld frames at %d frames/s, tour time %.3f to "
              "%.3f s\n",
              output.shownName.c_str(), videoFormatName(output.format), target.width,
              target.height, count, video.fps, videoFrameTime(video, 0),
              videoFrameTime(video, count - 1));
  std::printf("renderer: %s; OpenGL %s; window system: %s; %d samples per pixel%s\n",
              glText(GL_RENDERER).c_str(), glText(GL_VERSION).c_str(),
              windowSystemDescription().c_str(), frameTargetSamples(target),
              options.overlay ? "; the overlay shown" : "");
  const std::string changed = settingsChanged(demo.settings);
  if (!changed.empty()) std::printf("changed settings: %s\n", changed.c_str());
  std::fflush(stdout);

  // A failure here does not return at once: it skips the replay and falls through to the shared
  // cleanup and the report at the end. The ring and the overlay are then released without having
  // been set up.
  std::string failure = startVideoOutput(output);
  Overlay overlay;
  GLint windowSamples = 0;
  ReadbackRing ring;
  Progress progress;
  bool written = true;  // every frame handed over so far reached the writer
  ReplayResult replayed;
  if (failure.empty()) {
    // The warm-up stays at 0 frames. The draw function relies on that: index 0 is its first call,
    // where the ring is created, and no negative index reaches the slot calculation.
    TourReplay replay;
    replay.step = step;
    replay.firstFrame = first;
    replay.frames = count;
    ReplayModeFrames mode;
    mode.draw = [&](const ReplayFrame& frame) {
      if (frame.index == 0) {
        // ---- The video's frames, once the tour up to the first has run without drawing ----
        if (options.overlay) toggleOverlay(overlay, demo);
        if (demo.abilities.swap) glGetIntegerv(GL_SAMPLES, &windowSamples);
        createReadbackRing(ring, target.width, target.height);
        progress.terminal = outputIsATerminal();
        // Timing starts here, so the rates leave out the part of the tour that ran without
        // drawing. Setting lastShown too makes the first progress line wait a full interval.
        progress.start = progress.lastShown = WallClock::now();
      }
      renderFrameWithOverlay(demo, overlay, options);
      // Slots are reused in turn. With a depth of 3, frame 7 takes slot 1, which still holds frame
      // 4; that one must be finished before the new readback starts in its place. During the first
      // round the fences are null and nothing is finished.
      const int slot = int(frame.index % readbackRingDepth);
      // The frame readbackRingDepth back: read long enough ago to be done.
      if (ring.fences[slot] != nullptr) written = finishReadback(ring, slot, output);
      startReadback(ring, slot, target.outputFramebuffer, target.width, target.height);
      showInWindow(demo, windowSamples);
      // False ends the replay after this frame, which is still swapped and still counted in
      // framesHandedOn.
      return written;
    };
    mode.shown = [&](const ReplayFrame& frame) {
      // Counts frames drawn; the newest of them are still in the ring, not yet with the writer.
      showProgress(progress, frame.index + 1, count, false);
    };
    replayed = replayTour(demo, replay, mode);
  }
  const bool stopped = replayed.stopped;
  const long drawn = replayed.framesHandedOn;
  // The frames still in the ring, oldest first.
  if (!drainReadbackRing(ring, drawn, written && !stopped, output)) written = false;
  releaseReadbackRing(ring);
  releaseOverlay(overlay);
  showProgress(progress, drawn, count, true);
  endProgressLine(progress);

  // A stop is dealt with before any failure, and the output is abandoned without being finished.
  if (stopped) {
    abandonVideoOutput(output);
    std::fprintf(stderr, "room_demo: the video was stopped after %ld of %ld frames; %s removed\n",
                 drawn, count, output.shownName.c_str());
    return 1;
  }
  // Runs only when the start succeeded; after that, this is the one place where a failure gets its
  // text.
  if (failure.empty()) failure = finishVideoOutput(output);
  if (!failure.empty()) {
    abandonVideoOutput(output);
    std::fprintf(stderr, "room_demo: %s\n", failure.c_str());
    return 1;
  }
  // Includes draining the ring and finishing the output, so 1800 frames in 45.0 s are reported as
  // 40.00 frames/s even if drawing alone was faster.
  const double seconds = secondsSince(progress.start);
  std::printf("written: %s (%s, %s, %ld frames of %dx%d at %d frames/s) in %.1f s, %.2f "
              "frames/s\n",
              output.shownName.c_str(), videoFormatName(output.format),
              sizeText(videoOutputBytes(output)).c_str(), output.framesWritten, target.width,
              target.height, video.fps, seconds, seconds > 0.0 ? double(count) / seconds : 0.0);
  // The same, as words a script reads.
  std::printf("result: frames=%ld width=%d height=%d fps=%d bytes=%ju seconds=%.3f "
              "frames-per-second=%.3f\n",
              output.framesWritten, target.width, target.height, video.fps,
              videoOutputBytes(output), seconds, seconds > 0.0 ? double(count) / seconds : 0.0);
  return 0;
}

namespace {

// The most frames a second a video takes.
constexpr int mostVideoFps = 240;

// The video being written: made ready before start-up, written by the run.
VideoOutput videoOutput;

// Only stores the name. The format and path are checked in prepareVideoRun, because --fps and
// --size may still follow on the command line.
std::string readVideo(std::string_view value, CommandLine& commandLine) {
  commandLine.video.enabled = true;
  commandLine.video.file = std::string(value);
  return {};
}

std::string readVideoTime(std::string_view option, std::string_view value, double& seconds) {
  if (optionValue::tourSeconds(value, seconds)) return {};
  // The range in this hint is written out by hand and has to follow latestTourTime.
  return optionValue::refused(option, value, "a tour time", "give seconds from 0 to 3600");
}

std::string readVideoFrom(std::string_view value, CommandLine& commandLine) {
  return readVideoTime("--video-from", value, commandLine.video.from);
}

std::string readVideoTo(std::string_view value, CommandLine& commandLine) {
  return readVideoTime("--video-to", value, commandLine.video.to);
}

std::string readFps(std::string_view value, CommandLine& commandLine) {
  // The lower limit of 1 also protects the divisions by fps in the frame and step calculations.
  if (!optionValue::whole(value, 1, mostVideoFps, commandLine.video.fps)) {
    return optionValue::refused("--fps", value, "a frame rate",
                                "give a whole number of frames a second from 1 to " +
                                    std::to_string(mostVideoFps));
  }
  return {};
}

// The help texts spell out the defaults 0, 30 and 60 and the limit 240, so they need changing
// along with VideoOptions and mostVideoFps.
constexpr OptionRow videoRows[] = {
    {"--video", OptionValue::required, "--video FILE",
     "a file or a folder: --video FILE.mp4|FILE.webm|FOLDER/",
     "draw the tour on a fixed clock of 1/FPS s a frame,\n"
     "off-screen at --size, and write it: FILE.mp4 as H.264,\n"
     "FILE.webm as VP9 (both through the ffmpeg program), or\n"
     "FOLDER/ as numbered PNGs, frame-000000.png first. The same\n"
     "command gives the same file. A window, where there is a\n"
     "display, shows the frames; Escape or Ctrl+C stops the\n"
     "video and removes it. The overlay is shown only with\n"
     "--overlay; the mouse and the keys do not move the camera.",
     readVideo},
    {"--video-from", OptionValue::required, "--video-from SECONDS",
     "a tour time: --video-from SECONDS", "the tour time of the first frame (default 0)",
     readVideoFrom},
    {"--video-to", OptionValue::required, "--video-to SECONDS", "a tour time: --video-to SECONDS",
     "the tour time the video ends at (default 30, the whole\n"
     "tour); its frames are on the grid of 1/FPS s",
     readVideoTo},
    {"--fps", OptionValue::required, "--fps N", "a frame rate: --fps N",
     "frames a second, 1 to 240 (default 60)", readFps},
};

bool videoChosen(const CommandLine& commandLine) { return commandLine.video.enabled; }

// Looks at the three values together, since they can be given in any order. It counts frames
// instead of comparing times: 10.001 to 10.01 s at 60 frames/s lies between grid frames 600 and
// 601, holds none and is refused. So is --video-from 40 with the default end of 30.
std::string checkVideoTimes(const CommandLine& commandLine) {
  const VideoOptions& video = commandLine.video;
  if (videoFrameCount(video) >= 1) return {};
  char line[160];
  std::snprintf(line, sizeof line,
                "--video-to %g is not after --video-from %g by a frame at %d frames a second",
                video.to, video.from, video.fps);
  return line;
}

// The video's format, its encoder and its file are checked before any frame is drawn.
int prepareVideoRun(CommandLine& commandLine, DemoOptions& options) {
  const VideoOptions& video = commandLine.video;
  const std::string path = pathFromStart(video.file);
  const std::string problem =
      path.empty() ? "cannot write " + video.file + ": no such path"
                   : prepareVideoOutput(videoOutput, path, video.file, options.window.frameWidth,
                                        options.window.frameHeight, video.fps);
  if (!problem.empty()) {
    // Also reached when the path was empty and nothing had been prepared.
    abandonVideoOutput(videoOutput);
    std::fprintf(stderr, "room_demo: %s\n", problem.c_str());
    return 1;
  }
  // Comes last, so the options and the clock are changed only for a video that can go ahead.
  prepareVideo(options);
  return 0;
}

int runVideoMode(Demo& demo, const DemoOptions& options, const CommandLine& commandLine) {
  return runVideo(demo, options, commandLine.video, videoOutput);
}

void abandonVideoRun() { abandonVideoOutput(videoOutput); }

}  // namespace

// A const object at namespace scope is private to its file in C++; this declaration makes the mode
// visible to the others.
extern const Mode videoMode;
// The values are matched to the fields of Mode by position, so a field added or moved there must
// be followed here.
const Mode videoMode = {
    "--video",
    "--video FILE [video options]",
    "Video:",
    videoRows,
    std::size(videoRows),
    nullptr,
    videoChosen,
    checkVideoTimes,
    true,
    true,
    prepareVideoRun,
    runVideoMode,
    abandonVideoRun,
};
