// Entry point: the command line, then start-up, the frame loop until Escape or a close
// request, and shutdown.
#include <cstdio>

#include "command_line.h"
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

  Demo demo;
  if (!startDemo(demo, commandLine.window)) return -1;

  do {
    renderFrame(demo);
  } while (!finishFrame(demo));

  shutdownDemo(demo);
  return 0;
}
