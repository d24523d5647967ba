// The demo's options: what each command line asks for, and the ones it refuses.
#include "command_line.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

CommandLine parse(std::vector<const char*> arguments) {
  arguments.insert(arguments.begin(), "room_demo");
  return parseCommandLine(int(arguments.size()), arguments.data());
}

TEST(CommandLine, ReadsTheWindowOptions) {
  struct Case {
    std::vector<const char*> arguments;
    CommandLine::Action action;
    bool windowed;
    int width, height;
  };
  const Case cases[] = {
      {{}, CommandLine::Action::run, false, 1280, 720},
      {{"--windowed"}, CommandLine::Action::run, true, 1280, 720},
      {{"--windowed", "800x600"}, CommandLine::Action::run, true, 800, 600},
      {{"--windowed=1024x768"}, CommandLine::Action::run, true, 1024, 768},
      {{"--windowed", "1x16384"}, CommandLine::Action::run, true, 1, 16384},
      {{"--windowed", "--help"}, CommandLine::Action::help, true, 1280, 720},
      {{"--help"}, CommandLine::Action::help, false, 1280, 720},
      {{"-h"}, CommandLine::Action::help, false, 1280, 720},
      {{"--version"}, CommandLine::Action::version, false, 1280, 720},
      {{"--windowed", "--version"}, CommandLine::Action::version, true, 1280, 720},
      {{"--version", "--help"}, CommandLine::Action::help, false, 1280, 720},
      // --version with a benchmark's option prints the version, as --help does.
      {{"--csv", "out.csv", "--version"}, CommandLine::Action::version, false, 1280, 720},
  };
  for (const Case& c : cases) {
    std::string line;
    for (const char* argument : c.arguments) line += std::string(" ") + argument;
    SCOPED_TRACE("room_demo" + line);
    const CommandLine commandLine = parse(c.arguments);
    EXPECT_EQ(commandLine.action, c.action);
    EXPECT_EQ(commandLine.window.windowed, c.windowed);
    EXPECT_EQ(commandLine.window.width, c.width);
    EXPECT_EQ(commandLine.window.height, c.height);
    EXPECT_EQ(commandLine.error, "");
  }
}

TEST(CommandLine, ReadsTheDataFolder) {
  struct Case {
    std::vector<const char*> arguments;
    std::string folder;
  };
  const Case cases[] = {
      {{}, ""},
      {{"--data", "build"}, "build"},
      {{"--data=/opt/room demo"}, "/opt/room demo"},
      {{"--data", "-odd-name"}, "-odd-name"},  // the folder is whatever follows
      {{"--windowed", "--data", "d", "--data", "e"}, "e"},
  };
  for (const Case& c : cases) {
    const CommandLine commandLine = parse(c.arguments);
    EXPECT_EQ(commandLine.action, CommandLine::Action::run) << c.folder;
    EXPECT_EQ(commandLine.dataFolder, c.folder);
  }
}

TEST(CommandLine, ReadsTheQualityAndBenchmarkOptions) {
  struct Case {
    std::vector<const char*> arguments;
    int particles, shadowMapSize, samples;
    Vsync vsync;
    bool benchmark;
    int frames, firstFrame;
    std::string csv, screenshot;
  };
  const Case cases[] = {
      {{}, 100000, 2048, 4, Vsync::driverDefault, false, 900, 0, "benchmark.csv", ""},
      {{"--particles", "1000000", "--shadow-map-size=4096", "--samples", "0", "--vsync=off"},
       1000000, 4096, 0, Vsync::off, false, 900, 0, "benchmark.csv", ""},
      {{"--samples=8", "--vsync", "on"}, 100000, 2048, 8, Vsync::on, false, 900, 0,
       "benchmark.csv", ""},
      {{"--benchmark"}, 100000, 2048, 4, Vsync::driverDefault, true, 900, 0, "benchmark.csv", ""},
      {{"--benchmark=30", "--csv", "out.csv", "--screenshot=last.png"}, 100000, 2048, 4,
       Vsync::driverDefault, true, 30, 0, "out.csv", "last.png"},
      // A start is a frame of 1/30 s: 14 s is frame 420, 0.05 s falls in frame 1.
      {{"--benchmark-from", "14", "--benchmark=5"}, 100000, 2048, 4, Vsync::driverDefault,
       true, 5, 420, "benchmark.csv", ""},
      {{"--benchmark", "--benchmark-from=0.05"}, 100000, 2048, 4, Vsync::driverDefault, true,
       900, 1, "benchmark.csv", ""},
  };
  for (const Case& c : cases) {
    std::string line;
    for (const char* argument : c.arguments) line += std::string(" ") + argument;
    SCOPED_TRACE("room_demo" + line);
    const CommandLine commandLine = parse(c.arguments);
    ASSERT_EQ(commandLine.action, CommandLine::Action::run) << commandLine.error;
    EXPECT_EQ(commandLine.quality.particles, c.particles);
    EXPECT_EQ(commandLine.quality.shadowMapSize, c.shadowMapSize);
    EXPECT_EQ(commandLine.quality.samples, c.samples);
    EXPECT_EQ(commandLine.quality.vsync, c.vsync);
    EXPECT_EQ(commandLine.benchmark.enabled, c.benchmark);
    EXPECT_EQ(commandLine.benchmark.frames, c.frames);
    EXPECT_EQ(commandLine.benchmark.firstFrame, c.firstFrame);
    EXPECT_EQ(commandLine.benchmark.csv, c.csv);
    EXPECT_EQ(commandLine.benchmark.screenshot, c.screenshot);
  }
  // Only the values given are checked against the driver.
  const CommandLine given = parse({"--samples", "4"});
  EXPECT_TRUE(given.quality.samplesGiven);
  EXPECT_FALSE(given.quality.particlesGiven);
  EXPECT_FALSE(given.quality.shadowMapSizeGiven);
}

TEST(CommandLine, RefusesWhatItDoesNotKnowWithOneReason) {
  const std::string sizeHint = "is not a window size: give WIDTHxHEIGHT, each from 1 to 16384";
  struct Case {
    std::vector<const char*> arguments;
    std::string error;
  };
  const Case cases[] = {
      {{"--fullscreen"}, "unknown option '--fullscreen'"},
      {{"-w"}, "unknown option '-w'"},
      {{"extra"}, "unexpected argument 'extra'"},
      {{"--help", ""}, "unexpected argument ''"},
      {{"--windowed", "1280"}, "'1280' " + sizeHint},
      {{"--windowed", "1280x"}, "'1280x' " + sizeHint},
      {{"--windowed", "x720"}, "'x720' " + sizeHint},
      {{"--windowed", "1280X720"}, "'1280X720' " + sizeHint},
      {{"--windowed", "0x720"}, "'0x720' " + sizeHint},
      {{"--windowed", "16385x720"}, "'16385x720' " + sizeHint},
      {{"--windowed", "99999999999x720"}, "'99999999999x720' " + sizeHint},
      {{"--windowed", "1280x720x2"}, "'1280x720x2' " + sizeHint},
      {{"--windowed", "+1280x720"}, "'+1280x720' " + sizeHint},
      {{"--windowed", " 1280x720"}, "' 1280x720' " + sizeHint},
      {{"--windowed", "1280x720 "}, "'1280x720 ' " + sizeHint},
      {{"--windowed="}, "'' " + sizeHint},
      {{"--windowed", "-1280x720"}, "unknown option '-1280x720'"},
      {{"--data"}, "--data needs a folder"},
      {{"--data="}, "--data needs a folder"},
      {{"--windowed", "--data"}, "--data needs a folder"},
      {{"--particles", "0"}, "'0' is not a number of flakes for --particles"},
      {{"--particles", "-5"}, "'-5' is not a number of flakes for --particles"},
      {{"--particles", "3000000000"}, "'3000000000' is not a number of flakes for --particles"},
      {{"--particles"}, "--particles needs a number of flakes"},
      {{"--shadow-map-size", "2k"}, "'2k' is not a size for --shadow-map-size"},
      {{"--samples", "3"}, "'3' is not a sample count for --samples: give 0, 2, 4 or 8"},
      {{"--samples", "16"}, "'16' is not a sample count for --samples"},
      {{"--vsync", "yes"}, "'yes' is not a setting for --vsync: give on or off"},
      {{"--benchmark=0"}, "'0' is not a number of frames for --benchmark"},
      {{"--benchmark=10x"}, "'10x' is not a number of frames for --benchmark"},
      {{"--benchmark", "--benchmark-from", "-1"}, "'-1' is not a tour time"},
      {{"--benchmark", "--benchmark-from", "nan"}, "'nan' is not a tour time"},
      {{"--benchmark", "--benchmark-from", "1e9"}, "'1e9' is not a tour time"},
      {{"--csv", "out.csv"}, "--csv is an option of --benchmark"},
      {{"--screenshot", "a.png", "--windowed"}, "--screenshot is an option of --benchmark"},
      {{"--window-system", "mir"}, "'mir' is not a window system for --window-system: give x11"},
      {{"--window-system", "X11"}, "'X11' is not a window system for --window-system"},
      {{"--window-system"}, "--window-system needs x11 or wayland"},
      {{"--version=1"}, "unknown option '--version=1'"},
      {{"--version", "extra"}, "unexpected argument 'extra'"},
  };
  for (const Case& c : cases) {
    std::string line;
    for (const char* argument : c.arguments) line += std::string(" '") + argument + "'";
    SCOPED_TRACE("room_demo" + line);
    const CommandLine commandLine = parse(c.arguments);
    EXPECT_EQ(commandLine.action, CommandLine::Action::fail);
    EXPECT_EQ(commandLine.error.substr(0, c.error.size()), c.error);
    EXPECT_EQ(commandLine.error.find('\n'), std::string::npos);  // one line
  }
}

TEST(CommandLine, TheVersionLineNamesTheDemoTheWindowLibraryAndTheLoader) {
  // Each version is a dotted number: a loader that did not say its version would show here.
  const std::string line = versionLine();
  int numbers[9] = {};
  int end = 0;
  const int read = std::sscanf(line.c_str(), "room_demo %d.%d.%d (GLFW %d.%d.%d, GLEW %d.%d.%d)%n",
                               &numbers[0], &numbers[1], &numbers[2], &numbers[3], &numbers[4],
                               &numbers[5], &numbers[6], &numbers[7], &numbers[8], &end);
  EXPECT_EQ(read, 9) << line;
  EXPECT_EQ(std::size_t(end), line.size()) << line;
}

TEST(CommandLine, ChoosesAWindowSystemThisBuildHas) {
  EXPECT_EQ(parse({}).window.system, WindowSystem::automatic);
  // Each choice is taken where the window library offers it, and refused in one line that
  // says why where it does not (GLFW 3.3 draws through one window system only).
  for (const WindowSystem system : {WindowSystem::x11, WindowSystem::wayland}) {
    const std::string word = windowSystemWord(system);
    SCOPED_TRACE(word);
    const std::string unavailable = windowSystemUnavailable(system);
    const std::string joined = "--window-system=" + word;
    const std::vector<const char*> forms[] = {{"--window-system", word.c_str(), "--windowed"},
                                              {joined.c_str()}};
    for (const std::vector<const char*>& arguments : forms) {
      const CommandLine commandLine = parse(arguments);
      if (unavailable.empty()) {
        EXPECT_EQ(commandLine.action, CommandLine::Action::run) << commandLine.error;
        EXPECT_EQ(commandLine.window.system, system);
      } else {
        EXPECT_EQ(commandLine.action, CommandLine::Action::fail);
        EXPECT_EQ(commandLine.error, unavailable);
        EXPECT_EQ(unavailable.find('\n'), std::string::npos);
        EXPECT_NE(unavailable.find("--window-system " + word), std::string::npos) << unavailable;
      }
    }
  }
#if defined(__linux__)
  // X11 is there on every Linux build; the help names what the build offers.
  EXPECT_EQ(windowSystemUnavailable(WindowSystem::x11), "");
  EXPECT_NE(windowSystemsOffered().find("x11"), std::string::npos);
#endif
}

}  // namespace
