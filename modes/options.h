// The demo's command line, read through one table of options: each option is one row (its
// name, the shape of its value, its help, the mode it belongs to, and the code that checks
// and stores its value). Parsing, --help (and the manual page made from it) and the refusals
// all come from the rows. The options of every run are here; each mode (modes/mode.h)
// brings its own rows.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

#include "demo_options.h"

// The benchmark: the tour drawn on a fixed clock of 1/30 s a frame, every frame timed.
struct BenchmarkOptions {
  bool enabled = false;
  int frames = 900;                   // measured frames: the whole 30-second tour
  int firstFrame = 0;                 // the tour's frame (at 1/30 s each) measured first
  std::string csv = "benchmark.csv";  // per-frame figures
  std::string screenshot;             // the last frame as a PNG; empty: none
};

// The video: the tour drawn on a fixed clock of 1/fps s a frame, from one tour time to
// another, into a file that the file name's ending chooses (video_encoder.h).
struct VideoOptions {
  bool enabled = false;
  std::string file;    // as given: NAME.mp4, NAME.webm, or FOLDER/ for numbered PNGs
  double from = 0.0;   // tour seconds of the first frame
  double to = 30.0;    // tour seconds the video ends at (its last frame is 1/fps before)
  int fps = 60;        // frames a second
};

struct CommandLine {
  enum class Action { run, help, version, fail };
  Action action = Action::run;
  WindowOptions window;
  QualityOptions quality;
  BenchmarkOptions benchmark;
  VideoOptions video;
  bool overlay = false;    // --overlay: the overlay shown from the first frame
  Settings settings;        // --set NAME=VALUE, each in turn
  std::string dataFolder;  // --data: where shader/, objects/ and texture/ are; empty: found
  std::string error;       // what was wrong, when the action is fail
};

// How an option takes its value.
enum class OptionValue {
  none,      // a flag: --overlay
  attached,  // only as --name=VALUE, or none: --benchmark[=FRAMES]
  optional,  // --name VALUE unless the next argument is an option, or --name=VALUE: --windowed
  required,  // --name VALUE or --name=VALUE
};

// One option.
struct OptionRow {
  const char* name;    // "--particles"
  OptionValue value;
  const char* usage;   // the help's left column: "--particles N"
  const char* needs;   // what a missing value should be: "a number of flakes: --particles N"
  const char* help;    // the help's lines, joined by newlines
  // Checks and stores the value (empty for a flag, or an optional value not given): an
  // empty string, or the line refusing it.
  std::string (*read)(std::string_view value, struct CommandLine& commandLine);
};

// Readers for the rows' values. Each is true and sets its result for a value it takes.
namespace optionValue {
// A whole decimal number (digits only: no sign, no spaces) from `least` to `most`.
bool whole(std::string_view text, int least, int most, int& value);
// WIDTHxHEIGHT, each from 1 to largestSide, e.g. 1280x720.
bool size(std::string_view text, int& width, int& height);
// A tour time in seconds, a plain decimal number from 0 to latestTourTime.
bool tourSeconds(std::string_view text, double& seconds);
// "'VALUE' is not WHAT for OPTION: HINT".
std::string refused(std::string_view option, std::string_view value, std::string_view what,
                    std::string_view hint);
// GL guarantees viewports of at least this size on every 4.5 implementation.
constexpr int largestSide = 16384;
// The latest tour time an option takes, in seconds.
constexpr double latestTourTime = 3600.0;
}  // namespace optionValue

// Reads the arguments after the program name:
//   --windowed [WIDTHxHEIGHT]  a decorated window (1280x720 without a size); also
//                              --windowed=WIDTHxHEIGHT
//   --data DIR                 the folder with shader/, objects/ and texture/
//   --particles N, --shadow-map-size N, --samples N, --vsync on|off
//   --overlay                  the overlay shown from the start
//   --window-system x11|wayland|headless, --size WIDTHxHEIGHT
//   --benchmark[=FRAMES], and with it --benchmark-from SECONDS, --csv FILE,
//                              --screenshot FILE
//   --video FILE, and with it --video-from SECONDS, --video-to SECONDS, --fps N
//   --help, -h                 the help text
//   --version                  the version line
// Every option with a value also takes the form --option=VALUE. A size is two decimal
// numbers from 1 to 16384 joined by a lower-case x.
CommandLine parseCommandLine(int argc, const char* const* argv);

// The options, the controls and the files the demo reads, for --help.
void printHelp(std::FILE* out);

// One line for --version: the demo's version, and the versions of the window library and
// the OpenGL loader it was built with, e.g. "room_demo 1.0.0 (GLFW 3.3.8, GLEW 2.2.0)".
// Needs no window and no context.
std::string versionLine();
