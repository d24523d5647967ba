// The benchmark mode's frame loop, its CSV and its summary.
#include "benchmark_mode.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstring>
#include <iterator>
#include <numeric>
#include <string_view>

#include "demo_clock.h"
#include "readback.h"
#include "pass_timer.h"
#include "overlay.h"
#include "system.h"
#include "mode.h"
#include "output_files.h"
#include "tour_replay.h"
#include "window_system.h"

namespace {

using WallClock = std::chrono::steady_clock;

// Progress is printed at most this often, in seconds of wall time.
constexpr double progressInterval = 5.0;

// Keeps fractions of a millisecond; the steady clock is unaffected by changes to the system's time
// of day.
double millisecondsBetween(WallClock::time_point from, WallClock::time_point to) {
  return std::chrono::duration<double, std::milli>(to - from).count();
}

// One measured frame: a row of the CSV.
struct BenchmarkFrame {
  long frame = 0;  // the tour's frame: it is drawn at tour time frame / 30
  // From the end of the previous frame's bookkeeping to the reading after this frame's swap, less
  // any screenshot read-back.
  double wallMs = 0.0;
  double cpuMs = 0.0;
  // Filled in by runBenchmark after the replay, indexed by timed pass; a frame whose GPU times
  // never arrive keeps zeros.
  double gpuMs[timedPassCount] = {};
  int flakes = 0;
};

// The tour time of a tour frame.
double tourTimeOf(long frame) { return double(frame) * tourFrameStep; }

void printSettings(const Demo& demo, const DemoOptions& options,
                   const BenchmarkOptions& benchmark) {
  const QualityOptions& quality = options.quality;
  // The count the target really has, printed next to the count asked for, since the two can
  // differ.
  const int samples = frameTargetSamples(demo.frameTarget);
  std::printf("room_demo benchmark\n");
  std::printf("renderer: %s; OpenGL %s\n", glText(GL_RENDERER).c_str(),
              glText(GL_VERSION).c_str());
  const bool offscreen = demo.frameTarget.outputFramebuffer != 0;
  std::printf("window: %dx%d pixels, %s on %s; %d samples per pixel (%d asked, %s)\n",
              demo.framebufferWidth, demo.framebufferHeight,
              offscreen                 ? "off-screen"
              : options.window.windowed ? "windowed"
                                        : "full screen",
              windowSystemDescription().c_str(), samples, quality.samples,
              demo.frameTarget.framebuffer == 0 ? "the window's own"
                                                : "a framebuffer of the demo's");
  std::printf("shadow map: %dx%d; flakes: room for %d; vsync: %s\n", quality.shadowMapSize,
              quality.shadowMapSize, quality.particles, vsyncName(quality.vsync));
  std::printf("frames: %d from tour time %.3f s, 1/30 s apart, after %d warm-up frames%s\n",
              benchmark.frames, tourTimeOf(benchmark.firstFrame), benchmarkWarmUpFrames,
              options.overlay ? "; the overlay shown" : "");
  const std::string changed = settingsChanged(demo.settings);
  if (!changed.empty()) std::printf("changed settings: %s\n", changed.c_str());
  // The same, as words a script reads: KEY=VALUE, no spaces in a value.
  std::printf("settings: width=%d height=%d target=%s samples=%d samples-asked=%d "
              "window-system=%s shadow-map=%d flakes=%d first-frame=%d frames=%d "
              "warm-up-frames=%d overlay=%s\n",
              demo.framebufferWidth, demo.framebufferHeight,
              offscreen                 ? "off-screen"
              : options.window.windowed ? "windowed"
                                        : "full-screen",
              samples, quality.samples, windowSystemInUse(), quality.shadowMapSize,
              quality.particles, benchmark.firstFrame, benchmark.frames, benchmarkWarmUpFrames,
              options.overlay ? "on" : "off");
  // Output to a pipe or file is buffered; flushing shows the settings before the long run rather
  // than at its end.
  std::fflush(stdout);
}

// Writes the rows; an empty string, or why the file could not be written.
std::string writeCsv(const std::string& name, const std::vector<BenchmarkFrame>& frames) {
  // Empties a file that is already there, even when there are no rows to write.
  std::FILE* csv = std::fopen(name.c_str(), "w");
  if (csv == nullptr) return "cannot write " + name + ": " + std::strerror(errno);
  std::fprintf(csv, "%s\n", benchmarkCsvHeader);
  for (const BenchmarkFrame& frame : frames) {
    // The order must match benchmarkCsvHeader, column for column. The tour time has six decimals
    // because a thirtieth of a second is no round number: frame 1 is written as 0.033333.
    std::fprintf(csv, "%ld,%.6f,%.3f,%.3f,%.4f,%.4f,%.4f,%.4f,%d\n", frame.frame,
                 tourTimeOf(frame.frame), frame.wallMs, frame.cpuMs, frame.gpuMs[shadowMapTimed],
                 frame.gpuMs[shadedPassTimed], frame.gpuMs[particleDrawTimed],
                 frame.gpuMs[particleStepTimed], frame.flakes);
  }
  // Rows sit in a buffer, so a full disk may show only at the flush or the close; both are
  // checked. The error number is saved at once because fclose may change it.
  bool written = std::fflush(csv) == 0 && std::ferror(csv) == 0;
  int error = written ? 0 : errno;
  // The file is closed in either case, but a failed close is reported only when nothing failed
  // before it, so the first cause is the one named.
  if (std::fclose(csv) != 0 && written) {
    written = false;
    error = errno;
  }
  if (written) return {};
  return "cannot write " + name + ": " + std::strerror(error);
}

}  // namespace

// The column names, in the order in which writeCsv prints each row.
const char* const benchmarkCsvHeader =
    "frame,tour_s,wall_ms,cpu_ms,gpu_shadow_ms,gpu_shaded_ms,gpu_particle_draw_ms,"
    "gpu_particle_step_ms,flakes";

// Takes a copy because sorting would otherwise disturb the caller's frame order. An empty list
// returns the summary as it is first made, before anything is divided by the count.
FrameTimeSummary summariseFrameTimes(std::vector<double> milliseconds) {
  FrameTimeSummary summary;
  if (milliseconds.empty()) return summary;
  std::sort(milliseconds.begin(), milliseconds.end());
  const std::size_t count = milliseconds.size();
  // Nearest rank: the result is a time that was measured, not a blend of two. Of 4 frames the
  // median is the 2nd; of 900, p95 is the 855th and p99 the 891st.
  const auto rank = [&](double share) {
    // Taking off 1e-9 stops a product that rounding left just above a whole number from being
    // raised to the next rank. The clamp keeps the rank from 1 to count, so the index stays inside
    // the list.
    const std::size_t at = std::size_t(std::ceil(share * double(count) - 1e-9));
    return milliseconds[std::clamp<std::size_t>(at, 1, count) - 1];
  };
  const double total = std::accumulate(milliseconds.begin(), milliseconds.end(), 0.0);
  summary.frames = int(count);
  summary.median = rank(0.5);
  summary.mean = total / double(count);
  summary.p95 = rank(0.95);
  summary.p99 = rank(0.99);
  summary.max = milliseconds.back();
  // The count over the total time, not an average of each frame's rate: 3 frames in 50 ms are 60
  // frames/s. A total of 0 gives 0 instead of a division by zero.
  summary.framesPerSecond = total > 0.0 ? 1000.0 * double(count) / total : 0.0;
  return summary;
}

std::string frameTimeSummaryLine(const FrameTimeSummary& summary) {
  char line[256];
  // A line too long for the buffer would be cut, not written past its end.
  std::snprintf(line, sizeof line,
                "frames %d, median %.3f ms, mean %.3f ms, p95 %.3f ms, p99 %.3f ms, max %.3f ms, "
                "%.2f frames/s",
                summary.frames, summary.median, summary.mean, summary.p95, summary.p99,
                summary.max, summary.framesPerSecond);
  return line;
}

void prepareBenchmark(DemoOptions& options) {
  // From here demoClockNow changes only when setFixedDemoClock is called again, so no frame's tour
  // time depends on how fast it is drawn.
  setFixedDemoClock(0.0);
  options.fixedSeed = true;
}

namespace {

// A benchmark under way: what it measures, and the figures so far.
struct BenchmarkRun {
  BenchmarkRun(Demo& demoRun, const DemoOptions& demoOptions, const BenchmarkOptions& asked)
      : demo(demoRun), options(demoOptions), benchmark(asked) {}
  // The three references are borrowed, so what they refer to must outlive the run.
  Demo& demo;
  const DemoOptions& options;
  const BenchmarkOptions& benchmark;
  Overlay overlay;  // with --overlay every drawn frame carries it, so that its cost is measured
  bool overlayMade = false;
  PassTimer timer;
  std::vector<BenchmarkFrame> frames;
  // Each entry carries its own frame number, by which runBenchmark matches it to a row at the end.
  std::vector<PassTimes> gpuTimes;
  CapturedImage screenshot;
  // Where the next measured frame's wall time starts; cpuAtFrameEnd is the matching CPU reading,
  // and the two are always taken together.
  WallClock::time_point frameEnd;
  WallClock::time_point lastProgress;
  double cpuAtFrameEnd = 0.0;
  double asideMs = 0.0;  // the screenshot's read-back is not the frame's work
  double asideCpuMs = 0.0;
};

// Draws a warm-up or a measured frame; the last measured one is read back for the screenshot.
void drawBenchmarkFrame(BenchmarkRun& run, const ReplayFrame& frame) {
  Demo& demo = run.demo;
  // The flag keeps this to one call: a toggle on every frame would switch the overlay off again.
  if (!run.overlayMade) {
    // Made once the frames before the warm-up have run.
    if (run.options.overlay) toggleOverlay(run.overlay, demo);
    run.overlayMade = true;
  }
  // A negative index is a warm-up frame. The pass timer does not exist yet, so the frame is drawn
  // untimed and the overlay gets empty times.
  if (frame.index < 0) {
    renderFrame(demo);
    if (run.overlay.shown) drawOverlay(run.overlay, demo, run.options, PassTimes{});
    return;
  }
  if (frame.index == 0) {
    // The measured frames are timed from the end of the last warm-up frame.
    createPassTimer(run.timer);
    // Read after the timer is made, so that making it does not count towards frame 0.
    run.frameEnd = run.lastProgress = WallClock::now();
    run.cpuAtFrameEnd = processCpuMilliseconds();
  }
  renderTimedFrame(demo, run.timer, run.gpuTimes);
  if (run.overlay.shown) {
    // Shows the newest GPU times received so far, which may belong to an earlier frame, or empty
    // ones until some arrive.
    drawOverlay(run.overlay, demo, run.options,
                run.gpuTimes.empty() ? PassTimes{} : run.gpuTimes.back());
  }
  // Cleared on each measured frame, so a read-back is taken off only the frame it happened in.
  run.asideMs = run.asideCpuMs = 0.0;
  // The last index is frames - 1: 899 of 900. A run stopped before it reads nothing back and
  // leaves the screenshot's pixels empty.
  if (!run.benchmark.screenshot.empty() && frame.index == run.benchmark.frames - 1) {
    glFinish();  // the frame's own drawing stays in its time
    const WallClock::time_point readStart = WallClock::now();
    const double readCpuStart = processCpuMilliseconds();
    // Done while drawing, ahead of the swap, because a window's back buffer has undefined contents
    // after it.
    run.screenshot = readFramebufferPixels(demo.frameTarget.outputFramebuffer,
                                           demo.framebufferWidth, demo.framebufferHeight);
    run.asideMs = millisecondsBetween(readStart, WallClock::now());
    run.asideCpuMs = processCpuMilliseconds() - readCpuStart;
  }
}

// After a measured frame's swap: its row, the GPU times that have come in, the progress.
void recordBenchmarkFrame(BenchmarkRun& run, const ReplayFrame& frame) {
  // Warm-up frames leave no row, so the first row is the measured frame with index 0.
  if (frame.index < 0) return;
  BenchmarkFrame row;
  row.frame = frame.tourFrame;
  // Both clocks are read before the bookkeeping below, which keeps its cost out of this frame.
  const WallClock::time_point now = WallClock::now();
  const double cpuNow = processCpuMilliseconds();
  // With 20 ms since the last frame's end and 12 ms of read-back, the row gets 8 ms.
  row.wallMs = millisecondsBetween(run.frameEnd, now) - run.asideMs;
  row.cpuMs = cpuNow - run.cpuAtFrameEnd - run.asideCpuMs;
  row.flakes = run.demo.particles.liveCount;
  run.frames.push_back(row);
  collectPassTimes(run.timer, false, run.gpuTimes);
  run.frameEnd = WallClock::now();  // the bookkeeping above is no frame's
  run.cpuAtFrameEnd = processCpuMilliseconds();
  // Checked once a frame, so frames that take longer than the interval each print a line.
  if (std::chrono::duration<double>(run.frameEnd - run.lastProgress).count() >= progressInterval) {
    std::printf("frame %ld of %d, tour time %.3f s\n", frame.index + 1, run.benchmark.frames,
                frame.tourTime);
    std::fflush(stdout);
    run.lastProgress = run.frameEnd;
  }
}

// Writes the CSV and the screenshot if asked, and prints the summary line last; the
// process's status.
int writeBenchmarkResults(const BenchmarkRun& run, bool stopped) {
  // Each output is tried even when an earlier one failed; a failure only turns the status to 1,
  // and the summary is printed regardless.
  const BenchmarkOptions& benchmark = run.benchmark;
  const std::vector<BenchmarkFrame>& frames = run.frames;
  int status = 0;
  // A stopped run counts as failed for the caller's scripts, though its rows are still written
  // below.
  if (stopped) {
    std::fprintf(stderr, "room_demo: the benchmark was stopped after %zu of %d frames\n",
                 frames.size(), benchmark.frames);
    status = 1;
  }
  const std::string csvFailure = writeCsv(benchmark.csv, frames);
  if (!csvFailure.empty()) {
    std::fprintf(stderr, "room_demo: %s\n", csvFailure.c_str());
    status = 1;
  } else {
    std::printf("written: %s (%zu frames)\n", benchmark.csv.c_str(), frames.size());
  }
  // The pixels are empty unless the last frame was reached, so a stopped run skips the picture
  // without a second message.
  if (!benchmark.screenshot.empty() && !run.screenshot.pixels.empty()) {
    const std::string pictureFailure = writeCapturedPng(benchmark.screenshot, run.screenshot);
    if (!pictureFailure.empty()) {
      std::fprintf(stderr, "room_demo: %s\n", pictureFailure.c_str());
      status = 1;
    } else {
      // The picture shows the last measured frame, so the last row gives its tour time.
      std::printf("written: %s (tour time %.3f s)\n", benchmark.screenshot.c_str(),
                  tourTimeOf(frames.back().frame));
    }
  }
  // The summary covers wall time only; the CPU and GPU figures are found in the CSV.
  std::vector<double> wallTimes;
  for (const BenchmarkFrame& row : frames) wallTimes.push_back(row.wallMs);
  std::printf("%s\n", frameTimeSummaryLine(summariseFrameTimes(wallTimes)).c_str());
  return status;
}

}  // namespace

int runBenchmark(Demo& demo, const DemoOptions& options, const BenchmarkOptions& benchmark) {
  // Ctrl+C stops it as Escape does, the frames measured until then still written.
  stopOnInterrupt();
  // The clock's own report would count fixed tour seconds, not wall time.
  demo.frameTimeReport = nullptr;
  // Printed ahead of the replay, so even a run that is soon stopped has its settings on record.
  printSettings(demo, options, benchmark);

  BenchmarkRun run(demo, options, benchmark);
  // Room for the whole run up front, so that adding a row never has to move the earlier ones.
  run.frames.reserve(std::size_t(benchmark.frames));
  TourReplay replay;
  replay.firstFrame = benchmark.firstFrame;
  replay.frames = benchmark.frames;
  replay.warmUpFrames = benchmarkWarmUpFrames;
  ReplayModeFrames mode;
  // Both callbacks hold `run` by reference; it lives in this function, which outlasts the replay
  // that calls them.
  mode.draw = [&run](const ReplayFrame& frame) {
    drawBenchmarkFrame(run, frame);
    return true;
  };
  mode.shown = [&run](const ReplayFrame& frame) { recordBenchmarkFrame(run, frame); };
  const bool stopped = replayTour(demo, replay, mode).stopped;

  // Takes in the GPU times still outstanding; this has to happen before the timer is released.
  collectPassTimes(run.timer, true, run.gpuTimes);
  releasePassTimer(run.timer);
  releaseOverlay(run.overlay);
  // Copied by frame number, not by order of arrival. Times for a frame that never got its row, as
  // when a run is stopped in between, are dropped instead of written past the end.
  for (const PassTimes& times : run.gpuTimes) {
    if (times.frame < long(run.frames.size())) {
      std::copy(std::begin(times.ms), std::end(times.ms),
                run.frames[std::size_t(times.frame)].gpuMs);
    }
  }
  return writeBenchmarkResults(run, stopped);
}

namespace {

// The longest benchmark: a million frames is more than nine hours of tour.
constexpr int mostBenchmarkFrames = 1000000;

// A null data pointer marks the bare option and leaves the frame count at its default; any other
// value must be a whole number in range. A reader returns an empty string when the value is
// accepted, otherwise the message to show.
std::string readBenchmark(std::string_view value, CommandLine& commandLine) {
  commandLine.benchmark.enabled = true;
  if (value.data() == nullptr) return {};  // the whole tour
  if (!optionValue::whole(value, 1, mostBenchmarkFrames, commandLine.benchmark.frames)) {
    return optionValue::refused("--benchmark", value, "a number of frames",
                                "give a whole number from 1 to " +
                                    std::to_string(mostBenchmarkFrames));
  }
  return {};
}

// Rounds down to a whole tour frame: 1.05 s is 31.5 frames and starts at 31. The added 1e-9 keeps
// a time on a frame's edge, such as 0.1 s, from slipping to the frame before through rounding.
// This sets only the start; it does not turn the benchmark on.
std::string readBenchmarkFrom(std::string_view value, CommandLine& commandLine) {
  double seconds = 0.0;
  if (!optionValue::tourSeconds(value, seconds)) {
    return optionValue::refused("--benchmark-from", value, "a tour time",
                                "give seconds from 0 to 3600");
  }
  // The frame (of 1/30 s) the time falls in.
  commandLine.benchmark.firstFrame = int(std::floor(seconds / tourFrameStep + 1e-9));
  return {};
}

// Keeps the name as typed; prepareBenchmarkRun resolves and checks it later.
std::string readCsv(std::string_view value, CommandLine& commandLine) {
  commandLine.benchmark.csv = std::string(value);
  return {};
}

std::string readScreenshot(std::string_view value, CommandLine& commandLine) {
  commandLine.benchmark.screenshot = std::string(value);
  return {};
}

constexpr OptionRow benchmarkRows[] = {
    {"--benchmark", OptionValue::attached, "--benchmark[=FRAMES]", "",
     "draw FRAMES frames of the tour (default 900, the whole\n"
     "tour) on a fixed clock of 1/30 s a frame, so that every\n"
     "run draws the same pictures, after a few warm-up frames;\n"
     "time each one and exit. The mouse and the keys F1, P,\n"
     "R, F11 and F12 are ignored; Escape stops it.",
     readBenchmark},
    {"--benchmark-from", OptionValue::required, "--benchmark-from SECONDS",
     "a tour time: --benchmark-from SECONDS",
     "start at this tour time (the frames before it are run\n"
     "without drawing)",
     readBenchmarkFrom},
    {"--csv", OptionValue::required, "--csv FILE", "a file: --csv FILE",
     "the per-frame figures (default benchmark.csv): wall and\n"
     "CPU time, the GPU time of each pass, the live flakes",
     readCsv},
    {"--screenshot", OptionValue::required, "--screenshot FILE", "a file: --screenshot FILE",
     "save the last frame as a PNG", readScreenshot},
};

// Only --benchmark sets this; the other options of the table alone do not choose the mode.
bool benchmarkChosen(const CommandLine& commandLine) { return commandLine.benchmark.enabled; }

// A benchmark's files are checked first: a run is not wasted on a file that cannot be
// written. They are named from where the demo was started.
int prepareBenchmarkRun(CommandLine& commandLine, DemoOptions& options) {
  BenchmarkOptions& benchmark = commandLine.benchmark;
  // Goes through pointers so that the resolved path replaces the option's own text, which the
  // writers use later. An empty name means the file was not asked for and is skipped.
  for (std::string* file : {&benchmark.csv, &benchmark.screenshot}) {
    if (file->empty()) continue;
    const std::string path = pathFromStart(*file);
    const std::string problem = path.empty() ? "no such path" : cannotWrite(path);
    if (!problem.empty()) {
      std::fprintf(stderr, "room_demo: cannot write %s: %s\n", file->c_str(), problem.c_str());
      return 1;
    }
    *file = path;
  }
  // Reached only when both files pass, so a refused run leaves the clock and the options as they
  // were.
  prepareBenchmark(options);
  return 0;
}

int runBenchmarkMode(Demo& demo, const DemoOptions& options, const CommandLine& commandLine) {
  return runBenchmark(demo, options, commandLine.benchmark);
}

}  // namespace

// A const object at namespace scope is private to its file by default; declaring it extern first
// lets other files refer to it.
extern const Mode benchmarkMode;
// The values are matched to Mode's fields by position, so a field added or moved there must be
// followed here.
const Mode benchmarkMode = {
    "--benchmark",
    "--benchmark[=FRAMES] [benchmark options]",
    "Benchmark:",
    benchmarkRows,
    std::size(benchmarkRows),
    "It prints the renderer, the window system, the options in force and, at the end,\n"
    "the frame times' median, mean, 95th and 99th percentiles, maximum and frames per\n"
    "second. Ctrl+C stops it as Escape does.\n",
    benchmarkChosen,
    nullptr,
    true,
    false,
    prepareBenchmarkRun,
    runBenchmarkMode,
    nullptr,
};
