// The option table of every run, the parser over it and each mode's rows, and --help.
#include "options.h"

#include <GL/glew.h>

#include <charconv>
#include <iterator>
#include <cmath>
#include <limits>
#include <string>
#include <string_view>
#include <utility>

#include "build_info.h"
#include "demo_clock.h"
#include "mode.h"

namespace ov = optionValue;

namespace {

// Upper bound for counts with no limit of their own here. A number too large for an int is refused
// by the parse itself, so flakes and shadow map texels accept 1 up to this value.
constexpr int most = std::numeric_limits<int>::max();

// The refusal for --windowed. With "1280" as the size it begins "'1280' is not a window size: give
// WIDTHxHEIGHT", and it takes the upper limit from largestSide so that the message and the check
// in size cannot drift apart.
std::string sizeRefused(std::string_view size) {
  return "'" + std::string(size) + "' is not a window size: give WIDTHxHEIGHT, " +
         "each from 1 to " + std::to_string(ov::largestSide) + ", e.g. 1280x720";
}

// ---- The options of every run ----

std::string readWindowed(std::string_view value, CommandLine& commandLine) {
  // Set before the size is looked at, because the option alone is enough for a window. A refused
  // size does no harm: the parser then returns a new CommandLine from failure and drops this one.
  commandLine.window.windowed = true;
  // A null data pointer, not an empty view, means that no size was given. "--windowed=" passes an
  // empty view that points into the argument, so it goes on to the size check and is refused.
  if (value.data() == nullptr) return {};  // no size given
  return ov::size(value, commandLine.window.width, commandLine.window.height) ? ""
                                                                             : sizeRefused(value);
}

// Stores the window system only after both checks pass. The names must match exactly; anything
// else falls through to automatic, which serves here as the mark of an unknown word.
std::string readWindowSystem(std::string_view value, CommandLine& commandLine) {
  const WindowSystem system = value == "x11"        ? WindowSystem::x11
                              : value == "wayland"  ? WindowSystem::wayland
                              : value == "headless" ? WindowSystem::headless
                                                    : WindowSystem::automatic;
  // The word "automatic" is refused like any unknown one; the automatic choice is had by leaving
  // the option out.
  if (system == WindowSystem::automatic) {
    return ov::refused("--window-system", value, "a window system",
                       "give x11, wayland or headless");
  }
  // The name is a known one, but this system may still not be usable. A text that is not empty is
  // the reason, and it is passed on as the refusal.
  const std::string unavailable = windowSystemUnavailable(system);
  if (!unavailable.empty()) return unavailable;
  commandLine.window.system = system;
  return {};
}

std::string readFrameSize(std::string_view value, CommandLine& commandLine) {
  WindowOptions& window = commandLine.window;
  if (!ov::size(value, window.frameWidth, window.frameHeight)) {
    return ov::refused("--size", value, "a frame size",
                       "give WIDTHxHEIGHT, each from 1 to " + std::to_string(ov::largestSide) +
                           ", e.g. 1280x720");
  }
  // Records that the user gave a size, so that one equal to the default can still be told from
  // none.
  window.frameSizeGiven = true;
  return {};
}

std::string readData(std::string_view value, CommandLine& commandLine) {
  commandLine.dataFolder = std::string(value);
  return {};
}

std::string readOverlay(std::string_view, CommandLine& commandLine) {
  commandLine.overlay = true;
  return {};
}

std::string readHelp(std::string_view, CommandLine& commandLine) {
  // Parsing goes on after this, so a bad argument later in the line still fails the run, and of
  // --help and --version the last one given wins.
  commandLine.action = CommandLine::Action::help;
  return {};
}

std::string readVersion(std::string_view, CommandLine& commandLine) {
  commandLine.action = CommandLine::Action::version;
  return {};
}

std::string readParticles(std::string_view value, CommandLine& commandLine) {
  if (!ov::whole(value, 1, most, commandLine.quality.particles)) {
    return ov::refused("--particles", value, "a number of flakes", "give a whole number from 1");
  }
  // Kept beside the number, since the number alone cannot show whether the user asked for it or it
  // is the default.
  commandLine.quality.particlesGiven = true;
  return {};
}

std::string readShadowMapSize(std::string_view value, CommandLine& commandLine) {
  if (!ov::whole(value, 1, most, commandLine.quality.shadowMapSize)) {
    return ov::refused("--shadow-map-size", value, "a size",
                       "give a whole number of texels from 1");
  }
  commandLine.quality.shadowMapSizeGiven = true;
  return {};
}

// Only the four listed texts pass, compared as text, so "04" and "3" are refused before any number
// is parsed.
std::string readSamples(std::string_view value, CommandLine& commandLine) {
  if (value != "0" && value != "2" && value != "4" && value != "8") {
    return ov::refused("--samples", value, "a sample count", "give 0, 2, 4 or 8");
  }
  // The result needs no check: the value is already known to be one of "0", "2", "4" and "8",
  // which all parse within 0 to 8.
  ov::whole(value, 0, 8, commandLine.quality.samples);
  commandLine.quality.samplesGiven = true;
  return {};
}

// One setting; the map's size is also the quality option's, checked against the driver.
std::string readSet(std::string_view value, CommandLine& commandLine) {
  // The value keeps its own equals sign. The parser splits "--set=shadow.map-size=1024" at the
  // first one only, so "shadow.map-size=1024" arrives here whole, as it does when given as a
  // separate argument.
  const std::string refusal = readSetting(value, commandLine.settings);
  if (!refusal.empty()) return refusal;
  // The name is what stands before the equals sign. The size is copied from the setting just read,
  // so the two fields agree; parseCommandLine does the reverse copy for --shadow-map-size, and
  // whichever option comes last decides both.
  if (value.substr(0, value.find('=')) == "shadow.map-size") {
    commandLine.quality.shadowMapSize = commandLine.settings.shadow.mapSize;
    commandLine.quality.shadowMapSizeGiven = true;
  }
  return {};
}

std::string readVsync(std::string_view value, CommandLine& commandLine) {
  if (value != "on" && value != "off") {
    return ov::refused("--vsync", value, "a setting", "give on or off");
  }
  commandLine.quality.vsync = value == "on" ? Vsync::on : Vsync::off;
  return {};
}

// Each row holds the name to match, whether a value is taken, the left column of the help, the
// words that follow "needs" when a value is missing, the description and the reader. "--help" has
// no help text of its own because the "-h" row lists both; a null left column makes printRows skip
// the row before it touches the null description.
constexpr OptionRow generalRows[] = {
    {"--windowed", OptionValue::optional, "--windowed [WIDTHxHEIGHT]", "",
     "run in a window of that size (1280x720 when no size is\n"
     "given) instead of full screen at 1920x1080 on the\n"
     "primary monitor",
     readWindowed},
    {"--window-system", OptionValue::required, "--window-system x11|wayland|headless",
     "x11, wayland or headless: --window-system x11|wayland|headless",
     "open the window through X11 or Wayland (default: as the\n"
     "window library chooses, Wayland in a Wayland session),\n"
     "or draw headless: off-screen, with no display server and\n"
     "no input, for --benchmark and --video only; these two\n"
     "draw headless by themselves when neither DISPLAY nor\n"
     "WAYLAND_DISPLAY is set",
     readWindowSystem},
    {"--size", OptionValue::required, "--size WIDTHxHEIGHT", "a frame size: --size WIDTHxHEIGHT",
     "the size of frames drawn off-screen: headless, and a\n"
     "video's (default 1920x1080)",
     readFrameSize},
    {"--data", OptionValue::required, "--data DIR", "a folder: --data DIR",
     "read shader/, objects/ and texture/ from DIR", readData},
    {"--overlay", OptionValue::none, "--overlay", "", "show the overlay (F1) from the start",
     readOverlay},
    {"-h", OptionValue::none, "-h, --help", "", "print this help and exit", readHelp},
    {"--help", OptionValue::none, nullptr, "", nullptr, readHelp},
    {"--version", OptionValue::none, "--version", "",
     "print the version, and those of the window library\n"
     "and the OpenGL loader it was built with, and exit",
     readVersion},
};

// A table apart from the general rows so that --help can print it under its own heading; findRow
// searches both alike.
constexpr OptionRow qualityRows[] = {
    {"--particles", OptionValue::required, "--particles N", "a number of flakes: --particles N",
     "room for N snow flakes (default 100000)", readParticles},
    {"--shadow-map-size", OptionValue::required, "--shadow-map-size N",
     "a number of texels: --shadow-map-size N", "an N x N shadow map (default 2048)",
     readShadowMapSize},
    {"--samples", OptionValue::required, "--samples N", "a sample count: --samples N",
     "0, 2, 4 or 8 samples per pixel (default 4)", readSamples},
    {"--vsync", OptionValue::required, "--vsync on|off", "on or off: --vsync on|off",
     "wait for the display's refresh at each swap, or not\n"
     "(default: the driver's own setting)",
     readVsync},
    {"--set", OptionValue::required, "--set NAME=VALUE", "a setting: --set NAME=VALUE",
     "change one of the settings below (also in the F2 panel);\n"
     "may be given many times",
     readSet},
};

// A row and the mode it belongs to (null: every run's).
struct FoundRow {
  const OptionRow* row = nullptr;
  const Mode* mode = nullptr;
};

// Looks for an exact name in the general rows, the quality rows and then each mode's rows in list
// order. The first match wins, so a mode's row that repeats a general name is never reached. A
// null row in the result means that the name is unknown.
FoundRow findRow(std::string_view name) {
  for (const OptionRow& row : generalRows) {
    if (row.name == name) return {&row, nullptr};
  }
  for (const OptionRow& row : qualityRows) {
    if (row.name == name) return {&row, nullptr};
  }
  for (std::size_t m = 0; m < demoModeCount; ++m) {
    const Mode* mode = demoModes[m];
    for (std::size_t r = 0; r < mode->rowCount; ++r) {
      if (mode->rows[r].name == name) return {&mode->rows[r], mode};
    }
  }
  return {};
}

// Starts from a new CommandLine, so nothing read before the error is carried along; only the
// action and the error text matter to the caller.
CommandLine failure(std::string error) {
  CommandLine commandLine;
  commandLine.action = CommandLine::Action::fail;
  commandLine.error = std::move(error);
  return commandLine;
}

// The help's column of descriptions.
constexpr std::size_t helpColumn = 29;

// Prints each row as a left column and a description that starts at helpColumn, with at least two
// spaces between them. "  --windowed [WIDTHxHEIGHT]" is 27 characters, and 27 + 2 does not exceed
// 29, so two spaces follow; the longer --window-system row puts its description on the next line.
void printRows(std::FILE* out, const OptionRow* rows, std::size_t count) {
  for (std::size_t r = 0; r < count; ++r) {
    const OptionRow& row = rows[r];
    if (row.usage == nullptr) continue;  // listed with another row
    std::string text = "  " + std::string(row.usage);
    // A long left column puts the description on the next line.
    text += text.size() + 2 > helpColumn ? "\n" + std::string(helpColumn, ' ')
                                         : std::string(helpColumn - text.size(), ' ');
    // Every line break inside a description is followed by the column's indent, so its further
    // lines align with the first. The text must not be null, and needs no line end of its own, as
    // one is printed after it.
    for (const char* c = row.help; *c != '\0'; ++c) {
      text += *c;
      if (*c == '\n') text += std::string(helpColumn, ' ');
    }
    std::fprintf(out, "%s\n", text.c_str());
  }
}

}  // namespace

namespace optionValue {

// Accepts text that is a decimal number from its first character to its last, and writes to value
// only on success, so a refused option leaves the old number in place.
bool whole(std::string_view text, int least, int most, int& value) {
  int parsed = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), parsed);
  // The order matters: empty text already fails with an error, so text[0] is not read for it. The
  // end check refuses "12abc", where the parse stops after 12. The minus check refuses "-0", which
  // would otherwise pass as 0 where least is 0.
  if (error != std::errc() || end != text.data() + text.size() || text[0] == '-' ||
      parsed < least || parsed > most) {
    return false;
  }
  value = parsed;
  return true;
}

bool size(std::string_view text, int& widthOut, int& heightOut) {
  // Splits at the first x: "1280x720" gives "1280" and "720". In "1280x720x2" the second part is
  // "720x2", which whole refuses, and so are the empty parts of "x720" and "1280x".
  const std::size_t x = text.find('x');
  if (x == std::string_view::npos) return false;
  int width = 0, height = 0;
  if (!whole(text.substr(0, x), 1, largestSide, width) ||
      !whole(text.substr(x + 1), 1, largestSide, height)) {
    return false;
  }
  // Written only when both sides are valid, so a bad height cannot leave a new width beside an old
  // height.
  widthOut = width;
  heightOut = height;
  return true;
}

bool tourSeconds(std::string_view text, double& seconds) {
  double value = 0.0;
  // The fixed format has no exponent: in "1e2" the parse stops at the e, and the end check below
  // refuses the text.
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value,
                                            std::chars_format::fixed);
  // Written as "not at least 0" rather than "below 0" so that a NaN, for which every such
  // comparison is false, is refused too. Infinity fails the upper limit.
  if (error != std::errc() || end != text.data() + text.size() || !(value >= 0.0) ||
      value > latestTourTime) {
    return false;
  }
  seconds = value;
  return true;
}

// Builds the common form of a refusal: "--samples 3" gives "'3' is not a sample count for
// --samples: give 0, 2, 4 or 8".
std::string refused(std::string_view option, std::string_view value, std::string_view what,
                    std::string_view hint) {
  return "'" + std::string(value) + "' is not " + std::string(what) + " for " +
         std::string(option) + ": " + std::string(hint);
}

}  // namespace optionValue

// Reads the arguments from left to right, each through its row's reader, and stops at the first
// refusal. Rules that concern several options wait until the whole line is read, so the order of a
// mode's option and its companions does not matter.
CommandLine parseCommandLine(int argc, const char* const* argv) {
  CommandLine commandLine;
  // A mode's own option given, by mode: refused unless the mode is chosen.
  std::string_view modeOnlyGiven[16];
  for (int i = 1; i < argc; ++i) {
    const std::string_view argument = argv[i];
    const std::size_t equals = argument.find('=');
    const bool attached = equals != std::string_view::npos;
    // Only the part before the first equals sign is looked up, so "--size=1280x720" and "--size
    // 1280x720" find the same row.
    const FoundRow found = findRow(attached ? argument.substr(0, equals) : argument);
    const OptionRow* row = found.row;
    // An option that takes no value is refused when one is attached: "--overlay=yes" is reported
    // whole, as an unknown option.
    if (row == nullptr || (attached && row->value == OptionValue::none)) {
      if (!argument.empty() && argument[0] == '-') {
        return failure("unknown option '" + std::string(argument) + "'");
      }
      return failure("unexpected argument '" + std::string(argument) + "'");
    }
    // Without an equals sign the value starts as a view with a null pointer, which is how
    // readWindowed knows that no size was given.
    std::string_view value = attached ? argument.substr(equals + 1) : std::string_view();
    // A required value is the next argument even if that starts with a dash, so "--particles -5"
    // reaches the reader and gets its message about the number. Advancing i keeps the value from
    // being read as an option.
    if (!attached && row->value == OptionValue::required && i + 1 < argc) value = argv[++i];
    // An optional value follows unless the next argument is another option.
    if (!attached && row->value == OptionValue::optional && i + 1 < argc && argv[i + 1][0] != '-') {
      value = argv[++i];
    }
    // Catches both the option at the end of the line and an empty value, as in "--data=", so a
    // reader of a required value never sees an empty one.
    if (row->value == OptionValue::required && value.empty()) {
      return failure(std::string(row->name) + " needs " + row->needs);
    }
    const std::string refusal = row->read(value, commandLine);
    if (!refusal.empty()) return failure(refusal);
    // --shadow-map-size is the map's size setting too.
    if (row->name == std::string_view("--shadow-map-size")) {
      // Copied here rather than in the reader, so that the settings and the quality options hold
      // the same size.
      commandLine.settings.shadow.mapSize = commandLine.quality.shadowMapSize;
    }
    // Remembers a mode's companion option under that mode's index, for the check after the loop.
    // The option that chooses the mode is left out, since it needs no other. Of several companions
    // the last one given is named in the message.
    if (found.mode != nullptr && found.mode->option != nullptr &&
        row->name != std::string_view(found.mode->option)) {
      for (std::size_t m = 0; m < demoModeCount; ++m) {
        if (demoModes[m] == found.mode) modeOnlyGiven[m] = row->name;
      }
    }
  }
  // Help and version skip the checks between options, so --help also works beside a mode's
  // companion option whose mode was not chosen.
  if (commandLine.action != CommandLine::Action::run) return commandLine;
  const Mode* chosen = nullptr;
  for (std::size_t m = 0; m < demoModeCount; ++m) {
    const Mode* mode = demoModes[m];
    // The interactive mode has no option and always counts as chosen; without this skip it would
    // clash with every other mode.
    if (mode->option == nullptr) continue;
    if (!mode->chosen(commandLine)) {
      // A companion option without its mode is an error rather than being ignored, and the message
      // names the option that is lacking.
      if (!modeOnlyGiven[m].empty()) {
        return failure(std::string(modeOnlyGiven[m]) + " is an option of " + mode->option);
      }
      continue;
    }
    if (chosen != nullptr) {
      return failure(std::string(mode->option) + " and " + chosen->option +
                     " are two modes: give one of them");
    }
    chosen = mode;
  }
  // The chosen mode's checks of its values together.
  const Mode& mode = chosen != nullptr ? *chosen : chosenMode(commandLine);
  // Runs last, when all values are read and exactly one mode is settled, because it judges values
  // against each other.
  if (mode.check != nullptr) {
    const std::string refusal = mode.check(commandLine);
    if (!refusal.empty()) return failure(refusal);
  }
  return commandLine;
}

// Goes through the modes three times: for the usage line, for the sections with a heading, and for
// the closing text of modes without one, such as the interactive demo's list of keys.
void printHelp(std::FILE* out) {
  std::string modes;
  for (std::size_t m = 0; m < demoModeCount; ++m) {
    if (demoModes[m]->usage == nullptr) continue;
    // The separator goes before each entry but the first, so the list has no bar at either end.
    modes += (modes.empty() ? "" : " | ") + std::string(demoModes[m]->usage);
  }
  std::fprintf(out,
               "Usage: room_demo [--windowed [WIDTHxHEIGHT]] [--window-system x11|wayland|headless]\n"
               "                 [--size WIDTHxHEIGHT] [--data DIR] [--overlay] [quality options]\n"
               "                 [%s]\n"
               "                 [--help] [--version]\n"
               "\n"
               "A furnished room lit by one shadow-casting light, seen through a 30-second camera\n"
               "tour and then free look, with snow falling in a snow globe.\n"
               "\n"
               "Options:\n",
               modes.c_str());
  printRows(out, generalRows, std::size(generalRows));
  std::fputs("\nQuality options (each checked against the OpenGL driver's limits):\n", out);
  printRows(out, qualityRows, std::size(qualityRows));
  std::fputs("\nSettings (--set NAME=VALUE; the F2 panel shows and changes them while the demo\n"
             "runs; the benchmark and the video draw with them):\n",
             out);
  std::fputs(settingsHelp().c_str(), out);
  for (std::size_t m = 0; m < demoModeCount; ++m) {
    const Mode& mode = *demoModes[m];
    if (mode.heading == nullptr) continue;
    std::fprintf(out, "\n%s\n", mode.heading);
    printRows(out, mode.rows, mode.rowCount);
    if (mode.helpAfter != nullptr) std::fputs(mode.helpAfter, out);
  }
  // A second pass, so that text without a heading follows all the headed sections wherever its
  // mode stands in the list.
  for (std::size_t m = 0; m < demoModeCount; ++m) {
    const Mode& mode = *demoModes[m];
    if (mode.heading == nullptr && mode.helpAfter != nullptr) std::fputs(mode.helpAfter, out);
  }
  std::fputs(
      "\n"
      "Files: the demo reads its shaders from shader/, its models from objects/ and its\n"
      "textures from texture/: in the working directory when it holds all three, otherwise\n"
      "in the demo's own folder (where the build, and an install on Windows, put them),\n"
      "otherwise in ../share/room-demo from the demo's own folder (where an install on\n"
      "Linux puts them); or in the folder --data names.\n"
      "It prints the average frame time once a second on standard output.\n",
      out);
  // Asked for when the help is printed, so these lines describe this build and the session it runs
  // in, not fixed text.
  std::fprintf(out, "\nWindow systems this build draws through: %s.\n",
               windowSystemsOffered().c_str());
  std::fprintf(out, "Window system in use here: %s.\n", windowSystemHere().c_str());
}

std::string versionLine() {
  // GLFW's version is the one of the headers the demo was compiled with; GLEW's string needs
  // no context, and GLEW is compiled into the demo or its shared library is the one built
  // against.
  const auto* glew = reinterpret_cast<const char*>(glewGetString(GLEW_VERSION));
  // The brackets around the choice are needed, since + binds tighter than the question mark. A
  // null GLEW string is replaced because building a std::string from null is undefined.
  return std::string("room_demo ") + demoVersion + " (" + glfwVersionText() + ", GLEW " +
         (glew != nullptr ? glew : "unknown") + ")";
}
