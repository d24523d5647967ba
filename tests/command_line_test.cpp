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

}  // namespace
