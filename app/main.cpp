// Entry point: the command line, then start-up, the frame loop until Escape or a close
// request (or the benchmark), and shutdown.
#include <GL/glew.h>  // before GLFW: it must come before any other GL header
#include <GLFW/glfw3.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

#include "benchmark.h"
#include "command_line.h"
#include "controls.h"
#include "data_folder.h"
#include "demo.h"
#include "video.h"
#include "video_output.h"

namespace {

// The path as named from the working directory the demo was started in: the data folder
// may become the working directory before the file is written. Empty when it cannot be made.
std::string pathFromStart(const std::string& path) {
  if (path.empty()) return {};
  std::error_code error;
  const std::filesystem::path absolute = std::filesystem::absolute(path, error);
  return error ? std::string() : absolute.string();
}

// Whether a file can be written at `path`, found out without changing it: an existing file
// is opened to append nothing; a new one is made and removed again. An empty string, or why not.
std::string cannotWrite(const std::string& path) {
  std::error_code error;
  const bool existed = std::filesystem::exists(path, error);
  std::FILE* file = std::fopen(path.c_str(), "a");
  if (file == nullptr) return std::strerror(errno);
  std::fclose(file);
  if (!existed) std::remove(path.c_str());
  return {};
}

// The frame loop with the user's keys and window, until Escape or a close request; ends with
// the overlay's objects deleted, before the demo's.
void runInteractively(Demo& demo, const DemoOptions& options, const std::string& startFolder) {
  Controls controls;
  controls.screenshotFolder = startFolder;
  controls.samples = options.quality.samples;
  if (options.window.windowed) {
    controls.windowedWidth = options.window.width;
    controls.windowedHeight = options.window.height;
  }
  installControls(demo, controls);
  if (options.overlay) toggleOverlay(controls.overlay, demo);
  bool quit = false;
  while (!quit) {
    if (!beforeFrame(demo, controls)) {
      // Minimised: nothing to draw until the window comes back.
      glfwWaitEventsTimeout(0.1);
      quit = quitRequested(demo);
      continue;
    }
    drawControlledFrame(demo, controls, options);
    afterFrameDrawn(demo, controls);
    quit = finishFrame(demo);
    afterFrameShown(demo);
  }
  releaseOverlay(controls.overlay);
}

}  // namespace

int main(int argc, char** argv) {
  const CommandLine commandLine = parseCommandLine(argc, argv);
  switch (commandLine.action) {
    case CommandLine::Action::help:
      printHelp(stdout);
      return 0;
    case CommandLine::Action::version:
      std::printf("%s\n", versionLine().c_str());
      return 0;
    case CommandLine::Action::fail:
      std::fprintf(stderr, "room_demo: %s; see room_demo --help\n", commandLine.error.c_str());
      return 2;
    case CommandLine::Action::run:
      break;
  }
  DemoOptions options;
  options.window = commandLine.window;
  options.quality = commandLine.quality;
  options.overlay = commandLine.overlay;
  // Screenshots go where the demo was started, whichever folder its data is read from.
  std::error_code noFolder;
  const std::string startFolder = std::filesystem::current_path(noFolder).string();

  // The window system: a benchmark and a video need no input, and draw headless where no
  // display server is given; the interactive demo needs a window with input.
  BenchmarkOptions benchmark = commandLine.benchmark;
  const VideoOptions& video = commandLine.video;
  const bool drawsWithoutInput = benchmark.enabled || video.enabled;
  options.window.system = chooseWindowSystem(commandLine.window.system, drawsWithoutInput);
  const bool headless = options.window.system == WindowSystem::headless;
  if (headless && !drawsWithoutInput) {
    std::fprintf(stderr,
                 "room_demo: --window-system headless has no keys, mouse or screen to run the "
                 "demo on: give --benchmark or --video FILE with it\n");
    return 2;
  }
  if (commandLine.window.frameSizeGiven && !headless && !video.enabled) {
    std::fprintf(stderr,
                 "room_demo: --size is the size of frames drawn off-screen, by --video and "
                 "--window-system headless; a window's is --windowed WIDTHxHEIGHT\n");
    return 2;
  }

  // A benchmark's files are checked first: a run is not wasted on a file that cannot be
  // written. They are named from where the demo was started.
  if (benchmark.enabled) {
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
    prepareBenchmark(options);
  }
  // So is a video's: its format, its encoder and its file, before any frame is drawn.
  VideoOutput videoOutput;
  if (video.enabled) {
    const std::string path = pathFromStart(video.file);
    const std::string problem =
        path.empty() ? "cannot write " + video.file + ": no such path"
                     : prepareVideoOutput(videoOutput, path, video.file,
                                          options.window.frameWidth,
                                          options.window.frameHeight, video.fps);
    if (!problem.empty()) {
      abandonVideoOutput(videoOutput);
      std::fprintf(stderr, "room_demo: %s\n", problem.c_str());
      return 1;
    }
    prepareVideo(options);
  }

  // The data is found before any window opens; the files are then read relative to it.
  std::string dataError;
  if (!enterDataFolder(commandLine.dataFolder, dataError)) {
    abandonVideoOutput(videoOutput);
    std::fprintf(stderr, "room_demo: %s\n", dataError.c_str());
    return 1;
  }
  Demo demo;
  if (!startDemo(demo, options)) {
    abandonVideoOutput(videoOutput);
    return demo.exitStatus;
  }

  int status = 0;
  if (benchmark.enabled) {
    status = runBenchmark(demo, options, benchmark);
  } else if (video.enabled) {
    status = runVideo(demo, options, video, videoOutput);
  } else {
    runInteractively(demo, options, startFolder);
  }

  shutdownDemo(demo);
  return status;
}
