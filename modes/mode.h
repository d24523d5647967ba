// A mode of the demo: what a run does once the demo has started. The interactive demo is the
// mode of a run that names none; the benchmark and the video are chosen by their option.
// Each mode is one file (NAME_mode.cpp, defining `const Mode NAMEMode`) and a word in the
// modes' list (modes/CMakeLists.txt), and brings:
//   - its option rows, with its part of --help;
//   - its checks before any window opens (its files), and what it asks of start-up;
//   - the run itself, after start-up and before shutdown.
#pragma once

#include <cstddef>
#include <string>

#include "demo.h"
#include "options.h"

struct Mode {
  // The option that chooses the mode ("--benchmark"); null for the interactive demo, the mode
  // of a run that names none. Its rows' other options are refused without it.
  const char* option;
  const char* usage;    // its part of the usage line: "--video FILE [video options]"
  const char* heading;  // its heading in --help: "Video:"; null: its rows go with the others
  const OptionRow* rows;
  std::size_t rowCount;
  const char* helpAfter;  // what --help says after its rows; may be null
  bool (*chosen)(const CommandLine& commandLine);
  // Once the whole command line is read and the mode chosen: refuses values that do not go
  // together, in one line; an empty string when they do. May be null.
  std::string (*check)(const CommandLine& commandLine);
  // A run that needs no input (no keys, no mouse): it draws headless where no display server
  // is given.
  bool drawsWithoutInput;
  // Draws its frames off-screen at --size whatever the window system (and takes --size).
  bool drawsOffscreen;
  // Before the data is found and any window opens: checks what the mode will write, and sets
  // what it asks of start-up in `options`. 0 to go on; otherwise the process's status, the
  // reason printed on standard error.
  int (*prepare)(CommandLine& commandLine, DemoOptions& options);
  // The run, on a started demo; returns the process's status.
  int (*run)(Demo& demo, const DemoOptions& options, const CommandLine& commandLine);
  // After a failed start-up: removes what `prepare` made. May be null.
  void (*abandon)();
};

// The modes, in the order --help lists them; the interactive demo last. Made by the build
// from the modes' list (mode_list.h.in).
extern const Mode* const demoModes[];
extern const std::size_t demoModeCount;

// The mode a parsed command line chooses: the first whose `chosen` holds.
const Mode& chosenMode(const CommandLine& commandLine);
