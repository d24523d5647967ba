// Entry point: the command line, then start-up, the frame loop until Escape or a close
// request, and shutdown.
#include <cstdio>

#include "command_line.h"
#include "data_folder.h"
#include "demo.h"

int main(int argc, char** argv) {
  const CommandLine commandLine = parseCommandLine(argc, argv);
  switch (commandLine.action) {
    case CommandLine::Action::help:
      printHelp(stdout);
      return 0;
    case CommandLine::Action::fail:
      std::fprintf(stderr, "room_demo: %s; see room_demo --help\n", commandLine.error.c_str());
      return 2;
    case CommandLine::Action::run:
      break;
  }

  // The data is found before any window opens; the files are then read relative to it.
  std::string dataError;
  if (!enterDataFolder(commandLine.dataFolder, dataError)) {
    std::fprintf(stderr, "room_demo: %s\n", dataError.c_str());
    return 1;
  }

  Demo demo;
  if (!startDemo(demo, commandLine.window)) return demo.exitStatus;

  do {
    renderFrame(demo);
  } while (!finishFrame(demo));

  shutdownDemo(demo);
  return 0;
}
