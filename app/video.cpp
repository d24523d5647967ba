// The video mode's frame loop: draw, resolve, read back asynchronously, hand to the writer.
#include "video.h"

#include <GLFW/glfw3.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#if defined(_WIN32)
#include <io.h>
#else
#include <unistd.h>
#endif

#include "demo_clock.h"
#include "overlay.h"
#include "window_system.h"

namespace {

using WallClock = std::chrono::steady_clock;

// The progress line is redrawn at most this often on a terminal, in seconds; elsewhere (a
// file, a pipe) a plain line is printed at most this often.
constexpr double terminalProgressInterval = 0.25;
constexpr double plainProgressInterval = 5.0;

// Whether standard output is a terminal (on Windows, a console), where a line can be redrawn.
bool outputIsATerminal() {
#if defined(_WIN32)
  return _isatty(_fileno(stdout)) != 0;
#else
  return isatty(STDOUT_FILENO) == 1;
#endif
}

double secondsSince(WallClock::time_point start) {
  return std::chrono::duration<double>(WallClock::now() - start).count();
}

std::string glText(GLenum name) {
  const GLubyte* text = glGetString(name);
  return text != nullptr ? reinterpret_cast<const char*>(text) : "?";
}

// Frames read back into pixel-pack buffers, each with the fence that says its read is done.
struct ReadbackRing {
  GLuint buffers[videoReadbackDepth] = {};
  GLsync fences[videoReadbackDepth] = {};
  std::size_t bytes = 0;  // one frame, RGBA
};

void createReadbackRing(ReadbackRing& ring, int width, int height) {
  ring.bytes = std::size_t(width) * std::size_t(height) * 4;
  glCreateBuffers(videoReadbackDepth, ring.buffers);
  for (GLuint buffer : ring.buffers) {
    // Read by the CPU only: the driver may keep it in client memory.
    glNamedBufferStorage(buffer, GLsizeiptr(ring.bytes), nullptr,
                         GL_MAP_READ_BIT | GL_CLIENT_STORAGE_BIT);
  }
}

void releaseReadbackRing(ReadbackRing& ring) {
  for (GLsync& fence : ring.fences) {
    if (fence != nullptr) glDeleteSync(fence);
    fence = nullptr;
  }
  glDeleteBuffers(videoReadbackDepth, ring.buffers);
  std::fill(std::begin(ring.buffers), std::end(ring.buffers), 0u);
}

// Starts reading the resolved frame into the ring's `slot`, and fences the read.
void startReadback(ReadbackRing& ring, int slot, const FrameTarget& target) {
  glBindFramebuffer(GL_READ_FRAMEBUFFER, target.outputFramebuffer);
  glReadBuffer(GL_COLOR_ATTACHMENT0);
  glBindBuffer(GL_PIXEL_PACK_BUFFER, ring.buffers[slot]);
  glPixelStorei(GL_PACK_ALIGNMENT, 4);  // RGBA rows are whole words
  glReadPixels(0, 0, target.width, target.height, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
  glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
  ring.fences[slot] = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
}

// Waits for the read in `slot`, then copies it into a buffer of the writer's and queues it.
// False when the writer has failed or the wait did.
bool finishReadback(ReadbackRing& ring, int slot, VideoOutput& output) {
  GLenum waited = GL_TIMEOUT_EXPIRED;
  while (waited == GL_TIMEOUT_EXPIRED) {
    waited = glClientWaitSync(ring.fences[slot], GL_SYNC_FLUSH_COMMANDS_BIT, 1000000000);
  }
  glDeleteSync(ring.fences[slot]);
  ring.fences[slot] = nullptr;
  if (waited == GL_WAIT_FAILED) return false;
  const void* pixels =
      glMapNamedBufferRange(ring.buffers[slot], 0, GLsizeiptr(ring.bytes), GL_MAP_READ_BIT);
  if (pixels == nullptr) return false;
  std::uint8_t* frame = nextVideoFrameBuffer(output);
  if (frame != nullptr) std::memcpy(frame, pixels, ring.bytes);
  glUnmapNamedBuffer(ring.buffers[slot]);
  if (frame == nullptr) return false;
  queueVideoFrame(output, frame);
  return true;
}

// Shows the resolved frame in the window, scaled to fit with its proportions kept. A window
// with samples of its own cannot take a scaled blit; it shows nothing.
void showInWindow(const Demo& demo, int windowSamples) {
  if (!demo.abilities.swap || windowSamples > 0) return;
  int width = 0, height = 0;
  glfwGetFramebufferSize(demo.window, &width, &height);
  if (width <= 0 || height <= 0) return;
  const FrameTarget& target = demo.frameTarget;
  const double scale =
      std::min(double(width) / target.width, double(height) / target.height);
  const int shownWidth = std::max(1, int(target.width * scale));
  const int shownHeight = std::max(1, int(target.height * scale));
  const int x = (width - shownWidth) / 2;
  const int y = (height - shownHeight) / 2;
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
  glClear(GL_COLOR_BUFFER_BIT);
  glBlitNamedFramebuffer(target.outputFramebuffer, 0, 0, 0, target.width, target.height, x, y,
                         x + shownWidth, y + shownHeight, GL_COLOR_BUFFER_BIT, GL_LINEAR);
}

// "1.5 MB", "230 kB", "12 bytes".
std::string sizeText(std::uintmax_t bytes) {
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
  bool terminal = false;
  WallClock::time_point start;
  WallClock::time_point lastShown;
  bool shownOnTerminal = false;
};

void showProgress(Progress& progress, long done, long total, bool last) {
  const double interval = progress.terminal ? terminalProgressInterval : plainProgressInterval;
  const WallClock::time_point now = WallClock::now();
  if (!last && std::chrono::duration<double>(now - progress.lastShown).count() < interval) return;
  if (last && !progress.terminal) return;
  progress.lastShown = now;
  const double elapsed = std::chrono::duration<double>(now - progress.start).count();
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
  std::fflush(stdout);
}

// Ends the line the terminal's progress left open.
void endProgressLine(Progress& progress) {
  if (progress.shownOnTerminal) std::printf("\n");
  progress.shownOnTerminal = false;
}

}  // namespace

void prepareVideo(DemoOptions& options) {
  setFixedDemoClock(0.0);
  options.fixedSeed = true;
  options.offscreen = true;
  options.cameraIgnoresInput = true;
  options.window.windowed = true;  // never full screen: the window only shows the frames
}

int runVideo(Demo& demo, const DemoOptions& options, const VideoOptions& video,
             VideoOutput& output) {
  stopOnInterrupt();
  // The clock's own report would count fixed tour seconds, not wall time.
  demo.frameTimeReport = nullptr;
  const long first = videoFirstFrame(video);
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
  std::fflush(stdout);

  std::string failure = startVideoOutput(output);
  bool stopped = false;
  // ---- The tour up to the first frame, run without drawing, as a run at this rate would ----
  for (long frame = 0; frame < first && failure.empty() && !stopped; ++frame) {
    setFixedDemoClock(double(frame) * step);
    advanceFrameWithoutDrawing(demo);
    stopped = quitRequested(demo);
  }

  // ---- The video's frames ----
  Overlay overlay;
  if (options.overlay) toggleOverlay(overlay, demo);
  GLint windowSamples = 0;
  if (demo.abilities.swap) glGetIntegerv(GL_SAMPLES, &windowSamples);
  ReadbackRing ring;
  createReadbackRing(ring, target.width, target.height);
  Progress progress;
  progress.terminal = outputIsATerminal();
  progress.start = progress.lastShown = WallClock::now();
  long drawn = 0;
  bool written = true;  // every frame handed over so far reached the writer
  for (; drawn < count && failure.empty() && !stopped && written; ++drawn) {
    setFixedDemoClock(videoFrameTime(video, drawn));
    renderFrameWithOverlay(demo, overlay, options);
    const int slot = int(drawn % videoReadbackDepth);
    // The frame videoReadbackDepth back: read long enough ago to be done.
    if (ring.fences[slot] != nullptr) written = finishReadback(ring, slot, output);
    startReadback(ring, slot, target);
    showInWindow(demo, windowSamples);
    stopped = finishFrame(demo);
    showProgress(progress, drawn + 1, count, false);
  }
  // The frames still in the ring, oldest first.
  for (long frame = std::max(0L, drawn - videoReadbackDepth); frame < drawn; ++frame) {
    const int slot = int(frame % videoReadbackDepth);
    if (ring.fences[slot] == nullptr) continue;
    if (written && !stopped) {
      written = finishReadback(ring, slot, output);
    } else {
      glDeleteSync(ring.fences[slot]);
      ring.fences[slot] = nullptr;
    }
  }
  releaseReadbackRing(ring);
  releaseOverlay(overlay);
  showProgress(progress, drawn, count, true);
  endProgressLine(progress);

  if (stopped) {
    abandonVideoOutput(output);
    std::fprintf(stderr, "room_demo: the video was stopped after %ld of %ld frames; %s removed\n",
                 drawn, count, output.shownName.c_str());
    return 1;
  }
  if (failure.empty()) failure = finishVideoOutput(output);
  if (!failure.empty()) {
    abandonVideoOutput(output);
    std::fprintf(stderr, "room_demo: %s\n", failure.c_str());
    return 1;
  }
  const double seconds = secondsSince(progress.start);
  std::printf("written: %s (%s, %s, %ld frames of %dx%d at %d frames/s) in %.1f s, %.2f "
              "frames/s\n",
              output.shownName.c_str(), videoFormatName(output.format),
              sizeText(videoOutputBytes(output)).c_str(), output.framesWritten, target.width,
              target.height, video.fps, seconds, seconds > 0.0 ? double(count) / seconds : 0.0);
  return 0;
}
