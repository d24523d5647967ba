// The demo's command line: full screen by default, a window on request, the quality of the
// picture, a benchmark mode, and a help text.
#pragma once

#include <cstdio>
#include <string>

#include "window_system.h"

// How the demo opens its window.
struct WindowOptions {
  bool windowed = false;  // false: 1920x1080 full screen on the primary monitor
  int width = 1280;       // the window's size when windowed
  int height = 720;
  WindowSystem system = WindowSystem::automatic;  // X11, Wayland or headless; automatic: see
                                                  // chooseWindowSystem
  // The size of frames drawn off-screen: headless, and every frame of a video.
  int frameWidth = 1920;
  int frameHeight = 1080;
  bool frameSizeGiven = false;  // --size was named: refused where nothing is drawn off-screen
};

// Whether the demo sets the swap interval: left to the driver unless asked.
enum class Vsync { driverDefault, on, off };

// "on", "off" or "the driver's default", for the settings the demo prints and shows.
const char* vsyncName(Vsync vsync);

// The work each frame does. The defaults are the demo's own; each value given is checked
// against the driver's limits once the context exists (checkOptionsAgainstDriver).
struct QualityOptions {
  int particles = 100000;     // the flake buffers' capacity, 1 or more
  int shadowMapSize = 2048;   // texels on each side of the shadow map, 1 or more
  int samples = 4;            // samples per pixel: 0, 2, 4 or 8
  Vsync vsync = Vsync::driverDefault;
  bool particlesGiven = false;  // which values the command line named: only those are checked
  bool shadowMapSizeGiven = false;
  bool samplesGiven = false;
};

// The benchmark: the tour drawn on a fixed clock of 1/30 s a frame, every frame timed.
struct BenchmarkOptions {
  bool enabled = false;
  int frames = 900;                   // measured frames: the whole 30-second tour
  int firstFrame = 0;                 // the tour's frame (at 1/30 s each) measured first
  std::string csv = "benchmark.csv";  // per-frame figures
  std::string screenshot;             // the last frame as a PNG; empty: none
};

// The video: the tour drawn on a fixed clock of 1/fps s a frame, from one tour time to
// another, into a file that the file name's ending chooses (video_output.h).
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
  std::string dataFolder;  // --data: where shader/, objects/ and texture/ are; empty: found
  std::string error;       // what was wrong, when the action is fail
};

// A video's frames lie on the tour's grid of 1/fps s, as a run at that rate draws them: tour
// frame g is drawn at tour time g * (1/fps). The first is the first at or after `from`
// (its grid index), and the video holds those before `to`: (to - from) * fps frames when both
// are on the grid; 0 when `to` is not after `from`.
long videoFirstFrame(const VideoOptions& video);
long videoFrameCount(const VideoOptions& video);

// The tour time video frame `frame` (0 first) is drawn at.
double videoFrameTime(const VideoOptions& video, long frame);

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
