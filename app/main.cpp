// Entry point: the command line, the mode it chooses and its checks, then start-up, the
// mode's run (the frame loop until Escape or a close request, the benchmark or the video),
// and shutdown.
#include <cstdio>
#include <string>

#include "data_folder.h"
#include "demo.h"
#include "mode.h"
#include "options.h"

int main(int argc, char** argv) {
  CommandLine commandLine = parseCommandLine(argc, argv);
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
  const Mode& mode = chosenMode(commandLine);
  DemoOptions options;
  options.window = commandLine.window;
  options.quality = commandLine.quality;
  options.overlay = commandLine.overlay;
  options.settings = commandLine.settings;

  // The window system: a run that needs no input draws headless where no display server is
  // given; the interactive demo needs a window with input.
  options.window.system = chooseWindowSystem(commandLine.window.system, mode.drawsWithoutInput);
  const bool headless = options.window.system == WindowSystem::headless;
  if (headless && !mode.drawsWithoutInput) {
    std::fprintf(stderr,
                 "room_demo: --window-system headless has no keys, mouse or screen to run the "
                 "demo on: give --benchmark or --video FILE with it\n");
    return 2;
  }
  if (commandLine.window.frameSizeGiven && !headless && !mode.drawsOffscreen) {
    std::fprintf(stderr,
                 "room_demo: --size is the size of frames drawn off-screen, by --video and "
                 "--window-system headless; a window's is --windowed WIDTHxHEIGHT\n");
    return 2;
  }
  // The mode's files are checked before anything is drawn.
  const int refused = mode.prepare(commandLine, options);
  if (refused != 0) return refused;
  const auto abandon = [&mode] {
    if (mode.abandon != nullptr) mode.abandon();
  };

  // The data is found before any window opens; the files are then read relative to it.
  std::string dataError;
  if (!enterDataFolder(commandLine.dataFolder, dataError)) {
    abandon();
    std::fprintf(stderr, "room_demo: %s\n", dataError.c_str());
    return 1;
  }
  Demo demo;
  if (!startDemo(demo, options)) {
    abandon();
    return demo.exitStatus;
  }
  const int status = mode.run(demo, options, commandLine);
  shutdownDemo(demo);
  return status;
}
