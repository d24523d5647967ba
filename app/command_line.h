// The demo's command line: full screen by default, a window on request, and a help text.
#pragma once

#include <cstdio>
#include <string>

// How the demo opens its window.
struct WindowOptions {
  bool windowed = false;  // false: 1920x1080 full screen on the primary monitor
  int width = 1280;       // the window's size when windowed
  int height = 720;
};

struct CommandLine {
  enum class Action { run, help, fail };
  Action action = Action::run;
  WindowOptions window;
  std::string dataFolder;  // --data: where shader/, objects/ and texture/ are; empty: found
  std::string error;       // what was wrong, when the action is fail
};

// Reads the arguments after the program name:
//   --windowed [WIDTHxHEIGHT]  a decorated window (1280x720 without a size); also
//                              --windowed=WIDTHxHEIGHT
//   --data DIR                 the folder with shader/, objects/ and texture/; also
//                              --data=DIR
//   --help, -h                 the help text
// A size is two decimal numbers from 1 to 16384 joined by a lower-case x.
CommandLine parseCommandLine(int argc, const char* const* argv);

// The options, the controls and the files the demo reads, for --help.
void printHelp(std::FILE* out);
