// frame_bench [FRAMES]: what a whole frame of the demo costs against two floors, measured in
// one run on the demo's own full-screen window. Run it from build/ under a display:
//   xvfb-run -a -s "-screen 0 1920x1080x24" ./frame_bench
//
// It runs the demo's real start-up, then at three tour times (particles moving) measures
// FRAMES frames (default 20) of each kind below, interleaved frame by frame so that a change
// in the machine's load touches all kinds alike:
//   demo        the demo's frame steps and its frame end (swap, poll), as the program runs;
//   bare        the same steps, calls and order with trivial shaders in place of the demo's
//               (bench/shaders/: depth only, flat colour, a pass-through geometry stage that
//               emits one-pixel quads, a compute stage that copies);
//   clear+swap  a clear of the window and the same frame end;
//   overlay     the demo's frame with its overlay (F1) drawn over it;
// and, for the per-pass wall and CPU times, demo and bare once more with the driver finished
// after each pass. Medians are printed as a table with the ratios of the demo to both floors
// and written to frame_bench.csv, and the overlay's frame is set against the demo's.
//
// On llvmpipe a draw's vertex and geometry work runs in the calling thread and its pixels
// later, on the rasteriser threads, overlapping whatever is issued next. Its GL_TIME_ELAPSED
// queries do not add up to the frame: measured here, the shaded pass's query takes in most
// of the frame and the particle draw's almost nothing. The finished per-pass wall times do
// add up: they are the cost of each pass on its own.
//
// Where the time goes on llvmpipe, as measured with fragment-invocation and samples-passed
// queries around each draw: on this four-sample window the fragment stage runs for every
// pixel a triangle covers, including those the depth test then rejects (a wall wholly hidden
// behind the shelf cost 3.5 times its bare draw), so the shaded pass's cost is its fragment
// stage times the covered area, and every texture lookup counts, the shadow comparisons
// included. The particle draw's cost is the number of triangles emitted (a flake's size on
// screen hardly matters), not the flakes' fragment stage.
//
// The clock is frozen and set by this program (the demo's fixed clock), and the particles are
// seeded from calendar time 0, as in the demo's benchmark mode. The demo frame advances the tour by 1/30 s; the other
// kinds reuse that reading, so all see the same camera and the same snow. The demo's own
// output (frame-time reports, debug messages) goes to frame_bench.log.
#include <GL/glew.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "camera.h"
#include "demo.h"
#include "demo_clock.h"
#include "pass_timer.h"
#include "overlay.h"
#include "shaded_pass.h"
#include "shader_program.h"
#include "system.h"
#include "tour_replay.h"

namespace {

using Clock = std::chrono::steady_clock;

double millisecondsSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}


// Tour times at which measuring starts; all past the particles' start, at different views.
constexpr double tourTimes[] = {15.0, 20.0, 25.0};

// The passes timed (pass_timer.h), by their names in frameSteps.
const char* const* const passNames = timedPassNames;
constexpr int passCount = timedPassCount;

// In the order they run at each clock reading; the demo runs first, so its particle step
// gets the 1/30 s and the snow moves.
enum Kind { demoKind, bareKind, demoFinishedKind, bareFinishedKind, clearKind, overlayKind,
            kindCount };

// What one frame measured: per pass its GL time or (finished kinds) its wall time and
// process CPU time, and the whole frame's wall time and process CPU time.
struct FrameSample {
  double passMs[passCount] = {};
  double passCpuMs[passCount] = {};  // finished kinds: process CPU time during the pass
  double wholeMs = 0.0;
  double processCpuMs = 0.0;
};

// The trivial programs of the bare pipeline with their uniform locations, laid out so that
// swapBarePrograms can trade them with the demo's.
struct BarePrograms {
  ShadowMapPass shadowMapPass;  // program and lightMvpLocation only
  ShadedPass shadedPass;
  ParticleSystem particles;  // programs and locations only
};

std::string benchShader(const char* name) { return std::string(BENCH_SHADER_DIR "/") + name; }

BarePrograms buildBarePrograms() {
  BarePrograms bare;
  bare.shadowMapPass.program =
      buildShaderProgram(benchShader("BareDepth.vertexshader").c_str(),
                         benchShader("BareDepth.fragmentshader").c_str());
  bare.shadowMapPass.lightMvpLocation =
      glGetUniformLocation(bare.shadowMapPass.program, "depthMVP");

  // Uniforms the trivial shaders do not use come back as -1: their uploads are still made,
  // and ignored.
  ShadedPass& shaded = bare.shadedPass;
  shaded.program = buildShaderProgram(benchShader("BareFlat.vertexshader").c_str(),
                                      benchShader("BareFlat.fragmentshader").c_str());
  findShadedPassUniforms(shaded);

  ParticleSystem& particles = bare.particles;
  particles.drawProgram =
      buildShaderProgramWithGeometry(benchShader("BarePoint.vertexshader").c_str(),
                                     benchShader("BareFlat.fragmentshader").c_str(),
                                     benchShader("BarePoint.geometryshader").c_str());
  particles.projectionMatrixLocation =
      glGetUniformLocation(particles.drawProgram, "ProjectionMatrix");
  particles.modelViewMatrixLocation =
      glGetUniformLocation(particles.drawProgram, "ModelViewMatrix");
  particles.computeProgram = buildComputeProgram(benchShader("BareCopy.computeshader").c_str());
  particles.lastCountLocation = glGetUniformLocation(particles.computeProgram, "LastCount");
  particles.maximumCountLocation = glGetUniformLocation(particles.computeProgram, "MaximumCount");
  particles.deltaTLocation = glGetUniformLocation(particles.computeProgram, "DeltaT");
  return bare;
}

// Trades the demo's programs and locations with the bare ones; a second call trades back.
// The buffers, framebuffer, textures and particle state stay with the demo.
void swapBarePrograms(Demo& demo, BarePrograms& bare) {
  std::swap(demo.shadowMapPass.program, bare.shadowMapPass.program);
  std::swap(demo.shadowMapPass.lightMvpLocation, bare.shadowMapPass.lightMvpLocation);
  std::swap(demo.shadedPass, bare.shadedPass);
  ParticleSystem& mine = demo.particles;
  ParticleSystem& theirs = bare.particles;
  std::swap(mine.drawProgram, theirs.drawProgram);
  std::swap(mine.projectionMatrixLocation, theirs.projectionMatrixLocation);
  std::swap(mine.modelViewMatrixLocation, theirs.modelViewMatrixLocation);
  std::swap(mine.computeProgram, theirs.computeProgram);
  std::swap(mine.lastCountLocation, theirs.lastCountLocation);
  std::swap(mine.maximumCountLocation, theirs.maximumCountLocation);
  std::swap(mine.deltaTLocation, theirs.deltaTLocation);
}

void releaseBarePrograms(BarePrograms& bare) {
  for (GLuint program : {bare.shadowMapPass.program, bare.shadedPass.program,
                         bare.particles.drawProgram, bare.particles.computeProgram}) {
    glDeleteProgram(program);
  }
  bare = BarePrograms();
}

// The frame end as the program has it, then a wait for anything the swap left running, so
// that no work leaks into the next frame's measurement.
void endFrame(Demo& demo) {
  finishFrame(demo);
  glFinish();
}

// One frame of the demo's steps (with whatever programs the record holds). Each pass is
// timed by the demo's GPU pass timer, or, when `finishEachPass`, by the wall time until the
// driver has finished it.
FrameSample measureStepsFrame(Demo& demo, PassTimer& timer, bool finishEachPass,
                              Overlay* overlay = nullptr) {
  FrameSample sample;
  const double cpuStart = processCpuMilliseconds();
  const Clock::time_point frameStart = Clock::now();
  std::vector<PassTimes> gpuTimes;
  if (finishEachPass) {
    for (const FrameStep& step : frameSteps) {
      const int pass = timedPassOf(step.name);
      if (pass < 0) {
        step.run(demo);
        continue;
      }
      const double passCpuStart = processCpuMilliseconds();
      const Clock::time_point passStart = Clock::now();
      step.run(demo);
      glFinish();
      sample.passMs[pass] = millisecondsSince(passStart);
      sample.passCpuMs[pass] = processCpuMilliseconds() - passCpuStart;
    }
  } else {
    renderTimedFrame(demo, timer, gpuTimes);
  }
  if (overlay != nullptr) drawOverlay(*overlay, demo, DemoOptions{}, PassTimes{});
  endFrame(demo);
  sample.wholeMs = millisecondsSince(frameStart);
  sample.processCpuMs = processCpuMilliseconds() - cpuStart;
  if (!finishEachPass) {
    // The frame is finished: its times are ready, and reading them waits for nothing.
    collectPassTimes(timer, true, gpuTimes);
    std::copy(std::begin(gpuTimes.back().ms), std::end(gpuTimes.back().ms), sample.passMs);
  }
  return sample;
}

FrameSample measureClearFrame(Demo& demo) {
  FrameSample sample;
  const double cpuStart = processCpuMilliseconds();
  const Clock::time_point frameStart = Clock::now();
  // Into the frame's target, as the demo draws: the window, or its multisampled stand-in.
  glBindFramebuffer(GL_FRAMEBUFFER, demo.frameTarget.framebuffer);
  glViewport(0, 0, demo.framebufferWidth, demo.framebufferHeight);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  resolveFrameTarget(demo.frameTarget);
  endFrame(demo);
  sample.wholeMs = millisecondsSince(frameStart);
  sample.processCpuMs = processCpuMilliseconds() - cpuStart;
  return sample;
}

double median(std::vector<double> values) {
  if (values.empty()) return 0.0;
  const std::size_t middle = values.size() / 2;
  std::nth_element(values.begin(), values.begin() + long(middle), values.end());
  return values[middle];
}

// Medians of one kind over a set of frames.
FrameSample mediansOf(const std::vector<FrameSample>& samples) {
  FrameSample result;
  std::vector<double> values(samples.size());
  for (int pass = 0; pass < passCount; ++pass) {
    for (std::size_t i = 0; i < samples.size(); ++i) values[i] = samples[i].passMs[pass];
    result.passMs[pass] = median(values);
    for (std::size_t i = 0; i < samples.size(); ++i) values[i] = samples[i].passCpuMs[pass];
    result.passCpuMs[pass] = median(values);
  }
  for (std::size_t i = 0; i < samples.size(); ++i) values[i] = samples[i].wholeMs;
  result.wholeMs = median(values);
  for (std::size_t i = 0; i < samples.size(); ++i) values[i] = samples[i].processCpuMs;
  result.processCpuMs = median(values);
  return result;
}

using KindMedians = std::array<FrameSample, kindCount>;

std::string loadAverage() {
  std::ifstream file("/proc/loadavg");
  std::string one, five, fifteen;
  file >> one >> five >> fifteen;
  return one + " " + five + " " + fifteen;
}

// One line of the table: a measure of the demo and of the bare pipeline, and the
// clear+swap frame it is compared with.
struct Row {
  std::string name;
  double demoMs, bareMs, clearMs;
};

std::vector<Row> tableRows(const KindMedians& medians) {
  std::vector<Row> rows;
  const double clearMs = medians[clearKind].wholeMs;
  for (int pass = 0; pass < passCount; ++pass) {
    rows.push_back({std::string(passNames[pass]) + ", GL query",
                    medians[demoKind].passMs[pass], medians[bareKind].passMs[pass], clearMs});
  }
  for (int pass = 0; pass < passCount; ++pass) {
    rows.push_back({std::string(passNames[pass]) + ", finished",
                    medians[demoFinishedKind].passMs[pass],
                    medians[bareFinishedKind].passMs[pass], clearMs});
  }
  for (int pass = 0; pass < passCount; ++pass) {
    rows.push_back({std::string(passNames[pass]) + ", finished CPU",
                    medians[demoFinishedKind].passCpuMs[pass],
                    medians[bareFinishedKind].passCpuMs[pass], medians[clearKind].processCpuMs});
  }
  rows.push_back({"whole frame", medians[demoKind].wholeMs, medians[bareKind].wholeMs, clearMs});
  rows.push_back({"whole frame, process CPU", medians[demoKind].processCpuMs,
                  medians[bareKind].processCpuMs, medians[clearKind].processCpuMs});
  return rows;
}

double ratio(double numerator, double denominator) {
  return denominator > 0.0 ? numerator / denominator : 0.0;
}

void printTable(const std::vector<Row>& rows) {
  std::printf("  %-26s %9s %9s %11s %10s %11s\n", "median ms", "demo", "bare", "clear+swap",
              "demo/bare", "demo/clear");
  for (const Row& row : rows) {
    std::printf("  %-26s %9.2f %9.2f %11.2f %10.2f %11.2f\n", row.name.c_str(), row.demoMs,
                row.bareMs, row.clearMs, ratio(row.demoMs, row.bareMs),
                ratio(row.demoMs, row.clearMs));
  }
}

void writeCsvRows(std::FILE* csv, const std::string& when, const std::vector<Row>& rows) {
  for (const Row& row : rows) {
    std::fprintf(csv, "%s,%s,%.3f,%.3f,%.3f,%.3f,%.3f\n", when.c_str(), row.name.c_str(),
                 row.demoMs, row.bareMs, row.clearMs, ratio(row.demoMs, row.bareMs),
                 ratio(row.demoMs, row.clearMs));
  }
}

// Runs one frame of `kind` at the current clock reading.
FrameSample measureFrame(Kind kind, Demo& demo, BarePrograms& bare, PassTimer& timer,
                         Overlay& overlay) {
  const bool finished = kind == demoFinishedKind || kind == bareFinishedKind;
  switch (kind) {
    case demoKind:
    case demoFinishedKind:
      return measureStepsFrame(demo, timer, finished);
    case bareKind:
    case bareFinishedKind: {
      swapBarePrograms(demo, bare);
      const FrameSample sample = measureStepsFrame(demo, timer, finished);
      swapBarePrograms(demo, bare);
      return sample;
    }
    case overlayKind:
      return measureStepsFrame(demo, timer, false, &overlay);
    default:
      return measureClearFrame(demo);
  }
}

// Measures `frames` frames of each kind at each of tourTimes, the tour replayed up to each
// without drawing: every sample into `all`, and each tour time's medians into `perTime`.
void measureTourTimes(Demo& demo, int frames, BarePrograms& bare, PassTimer& timer,
                      Overlay& overlay, std::vector<FrameSample> (&all)[kindCount],
                      std::vector<std::pair<double, KindMedians>>& perTime) {
  long nextFrame = 1;  // the tour's grid frame after the last one run
  for (double tourTime : tourTimes) {
    // The tour and the snow moved on to the frame before `tourTime` without drawing: the
    // camera and the particles do not depend on what is drawn, so they arrive as a drawn run
    // would leave them.
    const long at = std::lround(tourTime / tourFrameStep);
    runFramesBefore(demo, tourFrameStep, nextFrame, at, false, false);
    glFinish();
    std::vector<FrameSample> samples[kindCount];
    for (int frame = 0; frame < frames; ++frame) {
      setReplayClock(tourFrameStep, at + frame);
      for (int kind = 0; kind < kindCount; ++kind) {
        samples[kind].push_back(measureFrame(Kind(kind), demo, bare, timer, overlay));
      }
    }
    nextFrame = at + frames;
    KindMedians medians;
    for (int kind = 0; kind < kindCount; ++kind) {
      medians[kind] = mediansOf(samples[kind]);
      all[kind].insert(all[kind].end(), samples[kind].begin(), samples[kind].end());
    }
    perTime.emplace_back(tourTime, medians);
    std::fprintf(stderr, "  %4.0f s: whole frame %.1f ms, bare %.1f ms, clear+swap %.1f ms\n",
                 tourTime, medians[demoKind].wholeMs, medians[bareKind].wholeMs,
                 medians[clearKind].wholeMs);
  }
}

}  // namespace

int main(int argc, char** argv) {
  const Clock::time_point processStart = Clock::now();
  const int frames = argc > 1 ? std::atoi(argv[1]) : 20;
  if (argc > 2 || frames < 1) {
    std::fprintf(stderr, "usage: %s [FRAMES]  (frames of each kind per tour time, default 20)\n",
                 argv[0]);
    return 2;
  }
  const std::string loadAtStart = loadAverage();

  // The demo's own lines go to a log; the table comes back to the terminal.
  std::fflush(stdout);
  const int terminal = dup(STDOUT_FILENO);
  if (std::freopen("frame_bench.log", "w", stdout) == nullptr) {
    std::fprintf(stderr, "cannot write frame_bench.log here\n");
    return 1;
  }

  Demo demo;
  setReplayClock(tourFrameStep, 0);
  DemoOptions options;
  options.fixedSeed = true;
  if (!startDemo(demo, options)) return 1;
  const double startUpMs = millisecondsSince(processStart);
  renderFrame(demo);
  endFrame(demo);
  const double firstFrameMs = millisecondsSince(processStart);

  BarePrograms bare = buildBarePrograms();
  PassTimer timer;
  createPassTimer(timer);
  Overlay overlay;
  toggleOverlay(overlay, demo);

  std::fprintf(stderr, "start to first frame %.0f ms; measuring %d frames of each kind at",
               firstFrameMs, frames);
  for (double time : tourTimes) std::fprintf(stderr, " %.0f s", time);
  std::fprintf(stderr, " of the tour\n");

  std::vector<FrameSample> all[kindCount];
  std::vector<std::pair<double, KindMedians>> perTime;
  measureTourTimes(demo, frames, bare, timer, overlay, all, perTime);
  const int liveCount = demo.particles.liveCount;

  releasePassTimer(timer);
  releaseOverlay(overlay);
  releaseBarePrograms(bare);
  shutdownDemo(demo);

  std::fflush(stdout);
  dup2(terminal, STDOUT_FILENO);
  close(terminal);

  KindMedians overall;
  for (int kind = 0; kind < kindCount; ++kind) overall[kind] = mediansOf(all[kind]);
  const std::vector<Row> rows = tableRows(overall);

  std::printf("frame_bench: 1920x1080 4-sample window, %d particles moving; %d frames of each "
              "kind at tour times",
              liveCount, frames);
  for (double time : tourTimes) std::printf(" %.0f s", time);
  std::printf("\nload average at start %s, at end %s (2 cores, shared)\n", loadAtStart.c_str(),
              loadAverage().c_str());
  std::printf("start-up %.0f ms, start to first frame %.0f ms\n", startUpMs, firstFrameMs);
  printTable(rows);
  for (const auto& [tourTime, medians] : perTime) {
    const FrameSample& demoFrame = medians[demoKind];
    std::printf("  at %2.0f s: whole frame %.1f ms = %.2f x bare, %.2f x clear+swap "
                "(process CPU %.2f x bare)\n",
                tourTime, demoFrame.wholeMs, ratio(demoFrame.wholeMs, medians[bareKind].wholeMs),
                ratio(demoFrame.wholeMs, medians[clearKind].wholeMs),
                ratio(demoFrame.processCpuMs, medians[bareKind].processCpuMs));
  }
  // The overlay's frames are the demo's with the overlay drawn over them, measured in turn.
  const FrameSample& shown = overall[overlayKind];
  const FrameSample& plain = overall[demoKind];
  std::printf("  with the overlay shown (F1): whole frame %.1f ms against %.1f ms, %+.1f%%; "
              "process CPU %.1f ms against %.1f ms, %+.1f%%\n",
              shown.wholeMs, plain.wholeMs, 100.0 * (ratio(shown.wholeMs, plain.wholeMs) - 1.0),
              shown.processCpuMs, plain.processCpuMs,
              100.0 * (ratio(shown.processCpuMs, plain.processCpuMs) - 1.0));

  std::FILE* csv = std::fopen("frame_bench.csv", "w");
  if (csv == nullptr) {
    std::fprintf(stderr, "cannot write frame_bench.csv\n");
    return 1;
  }
  std::fprintf(csv, "tour_time,measure,demo_ms,bare_ms,clear_swap_ms,demo_to_bare,"
                    "demo_to_clear_swap\n");
  writeCsvRows(csv, "all", rows);
  for (const auto& [tourTime, medians] : perTime) {
    writeCsvRows(csv, std::to_string(int(tourTime)), tableRows(medians));
  }
  std::fprintf(csv, "start,start to first frame,%.3f,,,,\n", firstFrameMs);
  std::fclose(csv);
  std::printf("written: frame_bench.csv; the demo's own output: frame_bench.log\n");
  return 0;
}
