// capture [--draw-every-frame] [--offscreen] [--data DIR] OUT.png TIME [WIDTH HEIGHT]: runs
// the demo's start-up and frames up to tour time TIME (seconds) and saves that frame's pixels
// as a PNG, shrunk to WIDTH x HEIGHT when given. On a (virtual) display it draws in a
// full-screen window, as the demo shows it; with no display server (neither DISPLAY nor
// WAYLAND_DISPLAY set), or with --offscreen, it draws off-screen at 1920x1080, into a
// multisampled framebuffer of its own as a video does. The window's own framebuffer depends
// on the display (its samples, or none where the server offers no multisampled visual);
// off-screen, the same driver gives the same picture whatever the display. It finds the
// demo's data as the demo does (the working directory, its own folder, or DIR).
//
// The frames are stepped from 0 to TIME at 1/30 s, the demo's clock set before each one, so
// the camera integrates its tour as in a 30 frames-per-second run. Only the last frame is
// drawn: the ones before it advance the clock, the camera and the particles as the frame
// loop does but draw nothing, which makes a late tour time cost seconds instead of minutes
// on a software driver. --draw-every-frame draws and swaps every frame instead (the same
// picture, slowly), to check that claim.
//
// The clock stands still while a frame runs: the demo's clock is fixed at the set time before
// each frame, so every reading the demo takes inside a frame is that time, and the particles
// are seeded from calendar time 0, as in the benchmark: the same TIME gives the same picture.
//
// Bad arguments end it with status 2 and one line on standard error saying which and why: a
// TIME that is not a number of seconds from 0 to an hour, a WIDTH or HEIGHT that is not a
// whole decimal number from 1 to the driver's largest renderbuffer (or a size whose PNG the
// encoder cannot hold). A PNG that cannot be written (a full disk, a missing folder) ends it
// with status 1, one line naming the file and the reason, and no partial file left behind.
// --help (alone) prints the usage and exits with status 0.
#include <GL/glew.h>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <new>
#include <string>
#include <string_view>
#include <system_error>

#include "data_folder.h"
#include "demo.h"
#include "demo_clock.h"
#include "readback.h"
#include "tour_replay.h"

namespace {

// The latest tour time taken: an hour is 108 000 frames, some minutes on a software driver.
constexpr double longestTourTime = 3600.0;

constexpr const char* usageLine =
    "[--draw-every-frame] [--offscreen] [--data DIR] OUT.png TIME [WIDTH HEIGHT]";

int usage(const char* program) {
  std::fprintf(stderr, "usage: %s %s\n", program, usageLine);
  return 2;
}

// --help: what the tool does and its arguments, on standard output. The installed manual page
// is made from this text.
void printHelp(const char* program) {
  std::printf("Usage: %s %s\n", std::filesystem::path(program).filename().string().c_str(),
              usageLine);
  std::fputs(
      "\n"
      "Draws the demo's frame at tour time TIME (seconds, 0 to 3600) and saves it as a PNG.\n"
      "The frames before it are stepped at 1/30 s without drawing, on a fixed clock with\n"
      "the particles seeded as in the benchmark: the same TIME gives the same picture.\n"
      "With a display it draws in a full-screen window, as the demo shows it; with neither\n"
      "DISPLAY nor WAYLAND_DISPLAY set, or with --offscreen, it draws off-screen at\n"
      "1920x1080 into a framebuffer of its own, as a video does: then the same driver gives\n"
      "the same picture whatever the display.\n"
      "\n"
      "Arguments:\n"
      "  OUT.png              the PNG to write, in full or not at all\n"
      "  TIME                 the tour time of the frame, in seconds\n"
      "  WIDTH HEIGHT         shrink the picture to this size\n"
      "  --draw-every-frame   draw and swap every frame up to TIME too (slower, the same\n"
      "                       picture)\n"
      "  --offscreen          draw off-screen at 1920x1080 even with a display\n"
      "  --data DIR           read shader/, objects/ and texture/ from DIR\n"
      "  -h, --help           print this help and exit\n"
      "\n"
      "Bad arguments end it with status 2; data that cannot be read, a driver without\n"
      "OpenGL 4.5 or a PNG that cannot be written, with status 1, each reported on\n"
      "standard error.\n",
      stdout);
}

// Prints one line about a bad argument; the status for it.
int badArgument(const std::string& line) {
  std::fprintf(stderr, "capture: %s\n", line.c_str());
  return 2;
}

// TIME: a finite decimal number of seconds from 0 to longestTourTime. Returns an empty
// string and sets `seconds`, or the line saying what is wrong.
std::string readTourTime(std::string_view text, double& seconds) {
  double value = 0.0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // from_chars reads "inf" and "nan" too: only the range check below keeps them out.
  if (text.empty() || error != std::errc() || end != text.data() + text.size() ||
      !(value >= 0.0 && value <= longestTourTime)) {
    return "TIME '" + std::string(text) + "' is not a number of seconds from 0 to " +
           std::to_string(static_cast<int>(longestTourTime));
  }
  seconds = value;
  return {};
}

// WIDTH or HEIGHT (`name`): decimal digits only, no sign or spaces, 1 or more and within int.
// Returns an empty string and sets `side`, or the line saying what is wrong. The driver's own
// limit is checked once its context exists (checkSide).
std::string readSide(const char* name, std::string_view text, int& side) {
  const std::string quoted = std::string(name) + " '" + std::string(text) + "'";
  if (text.empty() || text.find_first_not_of("0123456789") != std::string_view::npos)
    return quoted + " is not a whole number of pixels";
  int value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error == std::errc::result_out_of_range)
    return quoted + " is larger than any GL renderbuffer";
  if (error != std::errc() || end != text.data() + text.size() || value < 1)
    return quoted + " is not a whole number of pixels from 1 up";
  side = value;
  return {};
}

// A WIDTH or HEIGHT (`name`) against the current context's largest renderbuffer; an empty
// string when it fits, else the line saying what is wrong.
std::string checkSide(const char* name, int side, int largest) {
  if (side <= largest) return {};
  return std::string(name) + " " + std::to_string(side) + " is larger than " +
         std::to_string(largest) + ", the largest renderbuffer of this GL driver";
}

// Writes the PNG under `path` whole or not at all: into a partial file beside it, renamed
// once it is closed, so that a reader never sees (nor, under Wine, finds held open) a file
// being written. A path that is there and is not a regular file (a device such as /dev/full)
// is written directly. An empty string, or one line naming `path` and the reason.
std::string writePngWhole(const std::string& path, const CapturedImage& image) {
  std::error_code error;
  const std::filesystem::file_status status = std::filesystem::status(path, error);
  if (std::filesystem::exists(status) && !std::filesystem::is_regular_file(status)) {
    return writeCapturedPng(path, image);
  }
  const std::string partial = path + ".partial";
  std::string failure = writeCapturedPng(partial, image);
  if (!failure.empty()) {
    const std::size_t at = failure.find(partial);
    if (at != std::string::npos) failure.replace(at, partial.size(), path);
    return failure;
  }
  std::filesystem::rename(partial, path, error);
  if (!error) return {};
  std::error_code ignored;
  std::filesystem::remove(partial, ignored);
  return "cannot write " + path + ": " + error.message();
}

// The arguments, read before any window opens.
struct CaptureArguments {
  bool drawEveryFrame = false;
  bool offscreen = false;
  std::string dataFolder;  // empty: the working directory or this program's folder
  std::string output;      // OUT.png as given
  std::string outputPath;  // and from the working directory the tool was started in
  double tourTime = 0.0;
  bool resize = false;
  int width = 0;
  int height = 0;
};

// Reads the arguments into `arguments`; -1 to go on, or the status to end with (0 after
// --help).
int readArguments(int argc, char** argv, CaptureArguments& arguments) {
  const char* program = argv[0];
  if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
    printHelp(program);
    return 0;
  }
  while (argc > 1) {
    if (std::strcmp(argv[1], "--draw-every-frame") == 0) {
      arguments.drawEveryFrame = true;
    } else if (std::strcmp(argv[1], "--offscreen") == 0) {
      arguments.offscreen = true;
    } else if (std::strcmp(argv[1], "--data") == 0 && argc > 2 && argv[2][0] != '\0') {
      arguments.dataFolder = argv[2];
      --argc;
      ++argv;
    } else {
      break;
    }
    --argc;
    ++argv;
  }
  if (argc != 3 && argc != 5) return usage(program);
  arguments.output = argv[1];
  // The data folder may become the working directory: the PNG goes where it was named from.
  std::error_code pathError;
  arguments.outputPath = std::filesystem::absolute(arguments.output, pathError).string();
  if (pathError) return badArgument("OUT.png '" + arguments.output + "': " + pathError.message());
  arguments.resize = argc == 5;
  for (const std::string& problem :
       {readTourTime(argv[2], arguments.tourTime),
        arguments.resize ? readSide("WIDTH", argv[3], arguments.width) : "",
        arguments.resize ? readSide("HEIGHT", argv[4], arguments.height) : ""}) {
    if (!problem.empty()) return badArgument(problem);
  }
  return -1;
}

}  // namespace

int main(int argc, char** argv) {
  CaptureArguments arguments;
  const int ended = readArguments(argc, argv, arguments);
  if (ended >= 0) return ended;
  const bool drawEveryFrame = arguments.drawEveryFrame;
  const std::string& dataFolder = arguments.dataFolder;
  const std::string& output = arguments.output;
  const std::string& outputPath = arguments.outputPath;
  const bool resize = arguments.resize;
  const double tourTime = arguments.tourTime;
  const int width = arguments.width, height = arguments.height;

  // ---- The data, start-up, and the size checked against the driver's and the encoder's
  // limits ----
  std::string dataError;
  if (!enterDataFolder(dataFolder, dataError)) {
    std::fprintf(stderr, "capture: %s\n", dataError.c_str());
    return 1;
  }
  Demo demo;
  setFixedDemoClock(0.0);
  DemoOptions options;
  options.fixedSeed = true;
  // Without a display server, the frames are drawn headless, off-screen at 1920x1080; with
  // one, in the full-screen window unless asked to draw off-screen there too.
  options.window.system = chooseWindowSystem(WindowSystem::automatic, true);
  options.offscreen = arguments.offscreen;
  if (!startDemo(demo, options)) return 1;
  if (resize) {
    GLint largest = 0;
    glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &largest);
    const std::string size = std::to_string(width) + " x " + std::to_string(height);
    for (const std::string& problem :
         {checkSide("WIDTH", width, largest), checkSide("HEIGHT", height, largest),
          fitsPngEncoder(width, height) ? "" : size + " is larger than the PNG encoder takes"}) {
      if (!problem.empty()) {
        shutdownDemo(demo);
        return badArgument(problem);
      }
    }
  }

  // ---- The frames up to TIME, the last one drawn and read back ----
  TourReplay replay;
  replay.firstFrame = std::lround(std::floor(tourTime / replay.step + 1e-9));
  replay.frames = 1;
  replay.drawSkippedFrames = drawEveryFrame;
  replay.stopsOnQuit = false;
  CapturedImage image;
  ReplayModeFrames frame;
  frame.draw = [&](const ReplayFrame&) {
    // TIME itself, which need not lie on the grid.
    setFixedDemoClock(tourTime);
    renderFrame(demo);
    image = readFramebufferPixels(demo.frameTarget.outputFramebuffer, demo.framebufferWidth,
                                  demo.framebufferHeight);
    return true;
  };
  replayTour(demo, replay, frame);
  const long steps = replay.firstFrame;
  shutdownDemo(demo);

  // ---- The PNG ----
  std::string failure;
  try {
    if (resize) image = downscaleImage(image, width, height);
    failure = writePngWhole(outputPath, image);
  } catch (const std::bad_alloc&) {
    // Only the shrunk image is large enough to fail (the window is a few megabytes).
    failure = "cannot write " + output + ": not enough memory for a " + std::to_string(width) +
              " x " + std::to_string(height) + " image";
  }
  if (!failure.empty()) {
    std::fprintf(stderr, "capture: %s\n", failure.c_str());
    return 1;
  }
  std::printf("%s: %d x %d, tour time %.3f s after %ld frames\n", output.c_str(), image.width,
              image.height, tourTime, steps + 1);
  return 0;
}
