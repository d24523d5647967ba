// Parsing the demo's options.
#include "command_line.h"

#include <GL/glew.h>  // before GLFW: it must come before any other GL header
#include <GLFW/glfw3.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <iterator>
#include <limits>
#include <string>
#include <string_view>
#include <utility>

#include "build_info.h"

namespace {

// GL guarantees viewports of at least this size on every 4.5 implementation.
constexpr int largestWindowSide = 16384;

// The longest benchmark: a million frames is more than nine hours of tour.
constexpr int mostBenchmarkFrames = 1000000;

// The latest tour time a benchmark starts at, in seconds.
constexpr double latestBenchmarkStart = 3600.0;

// A whole decimal number (digits only: no sign, no spaces) from `least` to `most`.
bool parseWhole(std::string_view text, int least, int most, int& value) {
  int parsed = 0;
  // from_chars skips no spaces and takes no leading plus, and its end pointer shows where the
  // number stopped, so "12a" converts to 12 but fails the end test below. A number too large for
  // int comes back as an error, not as a wrapped value.
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), parsed);
  // The order of the tests matters: empty text is already an error for from_chars, so text[0] is
  // read only when there is a character. The test for '-' is needed beside the range because "-0"
  // converts to 0, which a range starting at 0 would let through.
  if (error != std::errc() || end != text.data() + text.size() || text[0] == '-' ||
      parsed < least || parsed > most) {
    return false;
  }
  // The caller's variable is written only on success, so a refused text leaves the default in
  // place.
  value = parsed;
  return true;
}

// The most frames a second a video takes.
constexpr int mostVideoFps = 240;

// WIDTHxHEIGHT, e.g. 1280x720.
bool parseSize(std::string_view text, int& widthOut, int& heightOut) {
  // The split is at the first x, and parseWhole must use up each half. "1280x720x2" fails because
  // "720x2" is not a whole number, and "x720" fails because its first half is empty.
  const std::size_t x = text.find('x');
  if (x == std::string_view::npos) return false;
  // Both halves go into locals first, so a good width followed by a bad height changes neither
  // output.
  int width = 0, height = 0;
  if (!parseWhole(text.substr(0, x), 1, largestWindowSide, width) ||
      !parseWhole(text.substr(x + 1), 1, largestWindowSide, height)) {
    return false;
  }
  widthOut = width;
  heightOut = height;
  return true;
}

// This overload fills the window's own size for --windowed; --size calls the other one with
// frameWidth and frameHeight.
bool parseSize(std::string_view text, WindowOptions& window) {
  return parseSize(text, window.width, window.height);
}

// A tour time in seconds, a plain decimal number from 0 to latestBenchmarkStart.
bool parseTourSeconds(std::string_view text, double& seconds) {
  double value = 0.0;
  // The fixed format takes no exponent: "1e3" stops at the e and is refused by the end test below.
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value,
                                            std::chars_format::fixed);
  // from_chars also reads "nan" and "inf". Writing the lower bound as !(value >= 0.0) refuses NaN,
  // for which every ordered comparison is false, and infinity fails the upper bound.
  if (error != std::errc() || end != text.data() + text.size() || !(value >= 0.0) ||
      value > latestBenchmarkStart) {
    return false;
  }
  seconds = value;
  return true;
}

// A tour time in seconds, from 0 to latestBenchmarkStart, as the frame (of 1/30 s) it falls in.
bool parseStartFrame(std::string_view text, int& frame) {
  double seconds = 0.0;
  if (!parseTourSeconds(text, seconds)) return false;
  // The small addition keeps a product that rounding left just under a whole number from falling
  // into the frame before. For example, 2.05 s gives 61.5 and so frame 61. The latest start, 3600
  // s, gives frame 108000, well within an int.
  frame = int(std::floor(seconds * 30.0 + 1e-9));
  return true;
}

// Builds a fresh result, so whatever was parsed before the error is dropped and the other fields
// hold their defaults.
CommandLine failure(std::string error) {
  CommandLine commandLine;
  commandLine.action = CommandLine::Action::fail;
  commandLine.error = std::move(error);
  return commandLine;
}

// Serves both forms of --windowed, with a space or with an equals sign, so that they refuse a size
// in the same words.
CommandLine sizeFailure(std::string_view size) {
  return failure("'" + std::string(size) + "' is not a window size: give WIDTHxHEIGHT, " +
                 "each from 1 to " + std::to_string(largestWindowSide) + ", e.g. 1280x720");
}

// "'VALUE' is not WHAT for OPTION: HINT".
std::string badValue(std::string_view option, std::string_view value, std::string_view what,
                     std::string_view hint) {
  // The views are copied into strings because + does not join a std::string and a
  // std::string_view.
  return "'" + std::string(value) + "' is not " + std::string(what) + " for " +
         std::string(option) + ": " + std::string(hint);
}

// The options that take a value, as --name VALUE or --name=VALUE, and what the value is.
struct ValueOption {
  // Compared with the part of the argument before any equals sign, dashes included.
  std::string_view name;
  // Completes the message for a missing value, as in "--csv needs a file: --csv FILE".
  std::string_view value;
};
// Being in this table is what makes parseCommandLine fetch a value for an option; readValue then
// stores it. A name added here needs a branch there too, or its value is accepted and dropped
// without a word. --windowed and --benchmark are handled apart because their values are optional.
constexpr ValueOption valueOptions[] = {
    {"--data", "a folder: --data DIR"},
    {"--particles", "a number of flakes: --particles N"},
    {"--shadow-map-size", "a number of texels: --shadow-map-size N"},
    {"--samples", "a sample count: --samples N"},
    {"--vsync", "on or off: --vsync on|off"},
    {"--window-system", "x11, wayland or headless: --window-system x11|wayland|headless"},
    {"--size", "a frame size: --size WIDTHxHEIGHT"},
    {"--benchmark-from", "a tour time: --benchmark-from SECONDS"},
    {"--csv", "a file: --csv FILE"},
    {"--screenshot", "a file: --screenshot FILE"},
    {"--video", "a file or a folder: --video FILE.mp4|FILE.webm|FOLDER/"},
    {"--video-from", "a tour time: --video-from SECONDS"},
    {"--video-to", "a tour time: --video-to SECONDS"},
    {"--fps", "a frame rate: --fps N"},
};

// Only a full name matches, with no abbreviations. The pointer leads into the constant table, so
// it stays valid for the whole run.
const ValueOption* findValueOption(std::string_view name) {
  for (const ValueOption& option : valueOptions) {
    if (option.name == name) return &option;
  }
  return nullptr;
}

// The options that only a benchmark reads, and those only a video reads.
constexpr std::string_view benchmarkOnlyOptions[] = {"--benchmark-from", "--csv",
                                                     "--screenshot"};
// --video is not listed because it is the option that turns the mode on, nor is --size, which
// headless drawing uses as well.
constexpr std::string_view videoOnlyOptions[] = {"--video-from", "--video-to", "--fps"};

// Taking the array by reference lets the compiler deduce its length, so a name can be added to
// either list without changing a count.
template <std::size_t count>
bool isOneOf(std::string_view name, const std::string_view (&names)[count]) {
  return std::find(std::begin(names), std::end(names), name) != std::end(names);
}

// Stores the value of one of valueOptions. Returns an empty string, or why the value is refused.
std::string readValue(std::string_view option, std::string_view value, CommandLine& commandLine) {
  // No tighter limit is known while parsing: what the driver can do is asked in
  // qualityBeyondDriver, once a context exists.
  constexpr int most = std::numeric_limits<int>::max();
  QualityOptions& quality = commandLine.quality;
  BenchmarkOptions& benchmark = commandLine.benchmark;
  if (option == "--data") {
    commandLine.dataFolder = std::string(value);
  } else if (option == "--particles") {
    if (!parseWhole(value, 1, most, quality.particles)) {
      return badValue(option, value, "a number of flakes", "give a whole number from 1");
    }
    // qualityBeyondDriver looks at a value only when its flag is set; without this line an
    // oversized count would go on to buffer creation unchecked.
    quality.particlesGiven = true;
  } else if (option == "--shadow-map-size") {
    if (!parseWhole(value, 1, most, quality.shadowMapSize)) {
      return badValue(option, value, "a size", "give a whole number of texels from 1");
    }
    quality.shadowMapSizeGiven = true;
  } else if (option == "--samples") {
    // The text itself is compared, so "04" is refused although it is the number 4.
    if (value != "0" && value != "2" && value != "4" && value != "8") {
      return badValue(option, value, "a sample count", "give 0, 2, 4 or 8");
    }
    // The result can be ignored because each of the four texts accepted above parses and lies
    // within 0 to 8.
    parseWhole(value, 0, 8, quality.samples);
    quality.samplesGiven = true;
  } else if (option == "--vsync") {
    if (value != "on" && value != "off") {
      return badValue(option, value, "a setting", "give on or off");
    }
    // Without this option the field stays driverDefault, and startDemo then leaves the swap
    // interval alone.
    quality.vsync = value == "on" ? Vsync::on : Vsync::off;
  } else if (option == "--window-system") {
    // automatic stands here for an unknown word. That works because it is the default and has no
    // spelling of its own on the command line.
    const WindowSystem system = value == "x11"        ? WindowSystem::x11
                                : value == "wayland"  ? WindowSystem::wayland
                                : value == "headless" ? WindowSystem::headless
                                                      : WindowSystem::automatic;
    if (system == WindowSystem::automatic) {
      return badValue(option, value, "a window system", "give x11, wayland or headless");
    }
    // A non-empty answer is the complete message, so it is returned as it is, without badValue.
    // Asking here refuses the choice before any window is opened.
    const std::string unavailable = windowSystemUnavailable(system);
    if (!unavailable.empty()) return unavailable;
    commandLine.window.system = system;
  } else if (option == "--size") {
    WindowOptions& window = commandLine.window;
    // These fields are separate from the size --windowed sets, so a video can be drawn at
    // 1920x1080 while its window is 800x600.
    if (!parseSize(value, window.frameWidth, window.frameHeight)) {
      return badValue(option, value, "a frame size",
                      "give WIDTHxHEIGHT, each from 1 to " + std::to_string(largestWindowSide) +
                          ", e.g. 1280x720");
    }
    window.frameSizeGiven = true;
  } else if (option == "--video") {
    commandLine.video.enabled = true;
    commandLine.video.file = std::string(value);
  } else if (option == "--video-from" || option == "--video-to") {
    // The reference picks the field, so both options share one check. Whether the end comes after
    // the start is left to parseCommandLine, since the two may come in either order and one may be
    // missing.
    double& seconds = option == "--video-from" ? commandLine.video.from : commandLine.video.to;
    if (!parseTourSeconds(value, seconds)) {
      return badValue(option, value, "a tour time", "give seconds from 0 to 3600");
    }
  } else if (option == "--fps") {
    // The lower limit of 1 also protects videoFrameTime, which divides by this number.
    if (!parseWhole(value, 1, mostVideoFps, commandLine.video.fps)) {
      return badValue(option, value, "a frame rate",
                      "give a whole number of frames a second from 1 to " +
                          std::to_string(mostVideoFps));
    }
  } else if (option == "--benchmark-from") {
    if (!parseStartFrame(value, benchmark.firstFrame)) {
      return badValue(option, value, "a tour time", "give seconds from 0 to 3600");
    }
  } else if (option == "--csv") {
    benchmark.csv = std::string(value);
  } else if (option == "--screenshot") {
    benchmark.screenshot = std::string(value);
  }
  // Empty means accepted; parseCommandLine turns any other text into a failure.
  return {};
}

}  // namespace

// Rounds the start up to the grid: at 60 frames a second, 0.51 s gives 30.6 and so frame 31. The
// small subtraction keeps a product that rounding left just above a whole number from skipping a
// frame, so 0.5 s stays at frame 30.
long videoFirstFrame(const VideoOptions& video) {
  return long(std::ceil(video.from * video.fps - 1e-6));
}

// The end is rounded exactly as the start is, and is itself left out: 0 to 30 s at 60 gives 1800
// frames, grid indices 0 to 1799. An end before the start would give a negative count, which
// becomes 0.
long videoFrameCount(const VideoOptions& video) {
  const long end = long(std::ceil(video.to * video.fps - 1e-6));
  return std::max(0L, end - videoFirstFrame(video));
}

// The frame is counted from the video's start, so its grid index is added first: from 0.5 s at 60,
// frame 3 is grid frame 33, at 0.55 s. Writing 1.0 keeps the division out of whole numbers, where
// 1/60 would be 0.
double videoFrameTime(const VideoOptions& video, long frame) {
  return double(videoFirstFrame(video) + frame) * (1.0 / video.fps);
}

const char* vsyncName(Vsync vsync) {
  switch (vsync) {
    case Vsync::on:
      return "on";
    case Vsync::off:
      return "off";
    default:
      return "the driver's default";
  }
}

// Reads the arguments once from left to right and returns at the first bad one. When an option is
// repeated, the later value replaces the earlier. Rules that join several options wait until the
// loop has ended, so options may come in any order.
CommandLine parseCommandLine(int argc, const char* const* argv) {
  CommandLine commandLine;
  // These hold the latest such option, to name it in the message if its mode was never turned on.
  // They are views into argv, so they need no copy.
  std::string_view benchmarkOnlyGiven;
  std::string_view videoOnlyGiven;
  for (int i = 1; i < argc; ++i) {
    const std::string_view argument = argv[i];
    const std::size_t equals = argument.find('=');
    // Without an equals sign the position is npos, and substr then yields the whole argument.
    const std::string_view name = argument.substr(0, equals);
    if (argument == "--help" || argument == "-h") {
      // The loop goes on after this, so a bad argument later in the line is still reported instead
      // of the help. Between --help and --version, the later one wins.
      commandLine.action = CommandLine::Action::help;
    } else if (argument == "--version") {
      commandLine.action = CommandLine::Action::version;
    } else if (argument == "--windowed") {
      commandLine.window.windowed = true;
      // The size is optional: the next argument is one unless it is another option.
      if (i + 1 < argc && argv[i + 1][0] != '-') {
        // The increment consumes the argument so that the loop does not meet it again. Any word
        // without a leading dash counts as the size here, so "--windowed big" is reported as a bad
        // size.
        const std::string_view size = argv[++i];
        if (!parseSize(size, commandLine.window)) return sizeFailure(size);
      }
    } else if (name == "--windowed") {
      commandLine.window.windowed = true;
      // An equals sign is certain here, because a bare --windowed was matched above. "--windowed="
      // gives an empty size, which parseSize refuses.
      const std::string_view size = argument.substr(equals + 1);
      if (!parseSize(size, commandLine.window)) return sizeFailure(size);
    } else if (argument == "--overlay") {
      commandLine.overlay = true;
    } else if (name == "--benchmark") {
      commandLine.benchmark.enabled = true;
      // The count is read only after an equals sign; in "--benchmark 300" the 300 is left for the
      // next turn of the loop and refused as an unexpected argument.
      if (equals != std::string_view::npos) {
        const std::string_view frames = argument.substr(equals + 1);
        if (!parseWhole(frames, 1, mostBenchmarkFrames, commandLine.benchmark.frames)) {
          return failure(badValue("--benchmark", frames, "a number of frames",
                                  "give a whole number from 1 to " +
                                      std::to_string(mostBenchmarkFrames)));
        }
      }
    } else if (const ValueOption* option = findValueOption(name)) {
      std::string_view value;
      if (equals != std::string_view::npos) {
        value = argument.substr(equals + 1);
      } else if (i + 1 < argc) {
        // The next argument is taken whatever it starts with, so in "--fps -5" the -5 reaches
        // readValue and gets the message about frame rates.
        value = argv[++i];
      }
      // One test covers both a missing value at the end of the line and an empty one, as in
      // "--csv=".
      if (value.empty()) return failure(std::string(name) + " needs " + std::string(option->value));
      const std::string refused = readValue(name, value, commandLine);
      if (!refused.empty()) return failure(refused);
      // Only noted here, since --benchmark or --video may still follow.
      if (isOneOf(name, benchmarkOnlyOptions)) benchmarkOnlyGiven = name;
      if (isOneOf(name, videoOnlyOptions)) videoOnlyGiven = name;
    } else if (!argument.empty() && argument[0] == '-') {
      return failure("unknown option '" + std::string(argument) + "'");
    } else {
      // An empty argument lands here too, because the branch above checks for that before looking
      // at the first character.
      return failure("unexpected argument '" + std::string(argument) + "'");
    }
  }
  // Help and version skip the checks below, so "--help --csv a.csv" shows the help without asking
  // for --benchmark.
  if (commandLine.action != CommandLine::Action::run) return commandLine;
  if (!benchmarkOnlyGiven.empty() && !commandLine.benchmark.enabled) {
    return failure(std::string(benchmarkOnlyGiven) + " is an option of --benchmark");
  }
  const VideoOptions& video = commandLine.video;
  if (!videoOnlyGiven.empty() && !video.enabled) {
    return failure(std::string(videoOnlyGiven) + " is an option of --video");
  }
  if (video.enabled && commandLine.benchmark.enabled) {
    return failure("--video and --benchmark are two modes: give one of them");
  }
  // Needs the final start, end and rate, hence its place after the loop. A later end is not
  // enough: 1.001 to 1.01 s at 60 rounds up to grid frame 61 on both sides and holds no frame.
  // --video-from 40 alone fails as well, against the default end of 30.
  if (video.enabled && videoFrameCount(video) < 1) {
    char line[160];
    // %g prints 30 rather than 30.000000, and the size argument makes snprintf cut a long line
    // instead of writing past the buffer.
    std::snprintf(line, sizeof line,
                  "--video-to %g is not after --video-from %g by a frame at %d frames a second",
                  video.to, video.from, video.fps);
    return failure(line);
  }
  return commandLine;
}

// The defaults and limits in this text are typed out, not taken from the option structs or
// constants, so a change to one of those has to be made here as well.
void printHelp(std::FILE* out) {
  std::fputs(
      "Usage: room_demo [--windowed [WIDTHxHEIGHT]] [--window-system x11|wayland|headless]\n"
      "                 [--size WIDTHxHEIGHT] [--data DIR] [--overlay] [quality options]\n"
      "                 [--benchmark[=FRAMES] [benchmark options] | --video FILE [video options]]\n"
      "                 [--help] [--version]\n"
      "\n"
      "A furnished room lit by one shadow-casting light, seen through a 30-second camera\n"
      "tour and then free look, with snow falling in a snow globe.\n"
      "\n"
      "Options:\n"
      "  --windowed [WIDTHxHEIGHT]  run in a window of that size (1280x720 when no size is\n"
      "                             given) instead of full screen at 1920x1080 on the\n"
      "                             primary monitor\n"
      "  --window-system x11|wayland|headless\n"
      "                             open the window through X11 or Wayland (default: as the\n"
      "                             window library chooses, Wayland in a Wayland session),\n"
      "                             or draw headless: off-screen, with no display server and\n"
      "                             no input, for --benchmark and --video only; these two\n"
      "                             draw headless by themselves when neither DISPLAY nor\n"
      "                             WAYLAND_DISPLAY is set\n"
      "  --size WIDTHxHEIGHT        the size of frames drawn off-screen: headless, and a\n"
      "                             video's (default 1920x1080)\n"
      "  --data DIR                 read shader/, objects/ and texture/ from DIR\n"
      "  --overlay                  show the overlay (F1) from the start\n"
      "  -h, --help                 print this help and exit\n"
      "  --version                  print the version, and those of the window library\n"
      "                             and the OpenGL loader it was built with, and exit\n"
      "\n"
      "Quality options (each checked against the OpenGL driver's limits):\n"
      "  --particles N              room for N snow flakes (default 100000)\n"
      "  --shadow-map-size N        an N x N shadow map (default 2048)\n"
      "  --samples N                0, 2, 4 or 8 samples per pixel (default 4)\n"
      "  --vsync on|off             wait for the display's refresh at each swap, or not\n"
      "                             (default: the driver's own setting)\n"
      "\n"
      "Benchmark:\n"
      "  --benchmark[=FRAMES]       draw FRAMES frames of the tour (default 900, the whole\n"
      "                             tour) on a fixed clock of 1/30 s a frame, so that every\n"
      "                             run draws the same pictures, after a few warm-up frames;\n"
      "                             time each one and exit. The mouse and the keys F1, P,\n"
      "                             R, F11 and F12 are ignored; Escape stops it.\n"
      "  --benchmark-from SECONDS   start at this tour time (the frames before it are run\n"
      "                             without drawing)\n"
      "  --csv FILE                 the per-frame figures (default benchmark.csv): wall and\n"
      "                             CPU time, the GPU time of each pass, the live flakes\n"
      "  --screenshot FILE          save the last frame as a PNG\n"
      "It prints the renderer, the window system, the options in force and, at the end,\n"
      "the frame times' median, mean, 95th and 99th percentiles, maximum and frames per\n"
      "second. Ctrl+C stops it as Escape does.\n"
      "\n"
      "Video:\n"
      "  --video FILE               draw the tour on a fixed clock of 1/FPS s a frame,\n"
      "                             off-screen at --size, and write it: FILE.mp4 as H.264,\n"
      "                             FILE.webm as VP9 (both through the ffmpeg program), or\n"
      "                             FOLDER/ as numbered PNGs, frame-000000.png first. The same\n"
      "                             command gives the same file. A window, where there is a\n"
      "                             display, shows the frames; Escape or Ctrl+C stops the\n"
      "                             video and removes it. The overlay is shown only with\n"
      "                             --overlay; the mouse and the keys do not move the camera.\n"
      "  --video-from SECONDS       the tour time of the first frame (default 0)\n"
      "  --video-to SECONDS         the tour time the video ends at (default 30, the whole\n"
      "                             tour); its frames are on the grid of 1/FPS s\n"
      "  --fps N                    frames a second, 1 to 240 (default 60)\n"
      "\n"
      "Controls:\n"
      "  Escape       quit (so does closing the window)\n"
      "  F1           show or hide the overlay: frame times, the GPU time of each pass,\n"
      "               the renderer, the tour time, the flakes, the options, the keys\n"
      "  P            pause or resume: the tour and the snow stop\n"
      "  R            start the tour again from 0 s\n"
      "  F12          save the picture (with the overlay if shown) as a PNG in the folder\n"
      "               the demo was started in\n"
      "  F11          switch between full screen and a window\n"
      "  mouse        turn the camera, once the 30-second tour is over\n"
      "  arrow keys   move: Up and Down along the view, Left and Right sideways,\n"
      "               once the tour is over\n"
      "\n"
      "Files: the demo reads its shaders from shader/, its models from objects/ and its\n"
      "textures from texture/: in the working directory when it holds all three, otherwise\n"
      "in the demo's own folder (where the build, and an install on Windows, put them),\n"
      "otherwise in ../share/room-demo from the demo's own folder (where an install on\n"
      "Linux puts them); or in the folder --data names.\n"
      "It prints the average frame time once a second on standard output.\n",
      out);
  // These two lines are asked for at run time because the answers depend on the build and on the
  // session the demo is started in.
  std::fprintf(out, "\nWindow systems this build draws through: %s.\n",
               windowSystemsOffered().c_str());
  std::fprintf(out, "Window system in use here: %s.\n", windowSystemHere().c_str());
}

std::string versionLine() {
  // GLFW's version is the one of the headers the demo was compiled with; GLEW's string needs
  // no context, and GLEW is compiled into the demo or its shared library is the one built
  // against.
  const auto* glew = reinterpret_cast<const char*>(glewGetString(GLEW_VERSION));
  // Starting with a std::string makes each + that follows join text; two bare literals could not
  // be added. A null answer from GLEW is replaced by "unknown", since a null pointer must not be
  // appended to a string.
  return std::string("room_demo ") + demoVersion + " (GLFW " + std::to_string(GLFW_VERSION_MAJOR) +
         "." + std::to_string(GLFW_VERSION_MINOR) + "." + std::to_string(GLFW_VERSION_REVISION) +
         ", GLEW " + (glew != nullptr ? glew : "unknown") + ")";
}
