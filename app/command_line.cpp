// Parsing the demo's few options.
#include "command_line.h"

#include <charconv>
#include <string>
#include <string_view>
#include <utility>

namespace {

// GL guarantees viewports of at least this size on every 4.5 implementation.
constexpr int largestWindowSide = 16384;

// One side of a size: decimal digits only (no sign, no spaces), from 1 to largestWindowSide.
bool parseSide(std::string_view text, int& side) {
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), side);
  return error == std::errc() && end == text.data() + text.size() && side >= 1 &&
         side <= largestWindowSide;
}

// WIDTHxHEIGHT, e.g. 1280x720.
bool parseSize(std::string_view text, WindowOptions& window) {
  const std::size_t x = text.find('x');
  if (x == std::string_view::npos) return false;
  int width = 0, height = 0;
  if (!parseSide(text.substr(0, x), width) || !parseSide(text.substr(x + 1), height)) {
    return false;
  }
  window.width = width;
  window.height = height;
  return true;
}

CommandLine failure(std::string error) {
  CommandLine commandLine;
  commandLine.action = CommandLine::Action::fail;
  commandLine.error = std::move(error);
  return commandLine;
}

CommandLine sizeFailure(std::string_view size) {
  return failure("'" + std::string(size) + "' is not a window size: give WIDTHxHEIGHT, " +
                 "each from 1 to " + std::to_string(largestWindowSide) + ", e.g. 1280x720");
}

}  // namespace

CommandLine parseCommandLine(int argc, const char* const* argv) {
  CommandLine commandLine;
  for (int i = 1; i < argc; ++i) {
    const std::string_view argument = argv[i];
    if (argument == "--help" || argument == "-h") {
      commandLine.action = CommandLine::Action::help;
    } else if (argument == "--windowed") {
      commandLine.window.windowed = true;
      // The size is optional: the next argument is one unless it is another option.
      if (i + 1 < argc && argv[i + 1][0] != '-') {
        const std::string_view size = argv[++i];
        if (!parseSize(size, commandLine.window)) return sizeFailure(size);
      }
    } else if (argument.substr(0, 11) == "--windowed=") {
      commandLine.window.windowed = true;
      const std::string_view size = argument.substr(11);
      if (!parseSize(size, commandLine.window)) return sizeFailure(size);
    } else if (argument == "--data" || argument.substr(0, 7) == "--data=") {
      std::string_view folder;
      if (argument != "--data") {
        folder = argument.substr(7);
      } else if (i + 1 < argc) {
        folder = argv[++i];
      }
      if (folder.empty()) return failure("--data needs a folder: --data DIR");
      commandLine.dataFolder = std::string(folder);
    } else if (!argument.empty() && argument[0] == '-') {
      return failure("unknown option '" + std::string(argument) + "'");
    } else {
      return failure("unexpected argument '" + std::string(argument) + "'");
    }
  }
  return commandLine;
}

void printHelp(std::FILE* out) {
  std::fputs(
      "Usage: room_demo [--windowed [WIDTHxHEIGHT]] [--data DIR] [--help]\n"
      "\n"
      "A furnished room lit by one shadow-casting light, seen through a 30-second camera\n"
      "tour and then free look, with snow falling in a snow globe.\n"
      "\n"
      "Options:\n"
      "  --windowed [WIDTHxHEIGHT]  run in a window of that size (1280x720 when no size is\n"
      "                             given) instead of full screen at 1920x1080 on the\n"
      "                             primary monitor\n"
      "  --data DIR                 read shader/, objects/ and texture/ from DIR\n"
      "  -h, --help                 print this help and exit\n"
      "\n"
      "Controls:\n"
      "  Escape       quit (so does closing the window)\n"
      "  mouse        turn the camera, once the 30-second tour is over\n"
      "  arrow keys   move: Up and Down along the view, Left and Right sideways,\n"
      "               once the tour is over\n"
      "\n"
      "Files: the demo reads its shaders from shader/, its models from objects/ and its\n"
      "textures from texture/, in the working directory when it holds all three, otherwise\n"
      "in the demo's own folder (the build puts them there), or in the folder --data names.\n"
      "It prints the average frame time once a second on standard output.\n",
      out);
}
