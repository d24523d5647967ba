// The demo's options: what each command line asks for, and the ones it refuses.
#include "options.h"
#include "video_mode.h"

#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Builds the argument list as main would get it, with the program's name first, so a case lists
// only what the user types. The vector is taken by value, so the insertion leaves the caller's
// table as it was. The strings themselves are not copied here: each pointer must stay valid
// through the call. No null pointer follows the last entry, so the count alone marks the end.
CommandLine parse(std::vector<const char*> arguments) {
  arguments.insert(arguments.begin(), "room_demo");
  return parseCommandLine(int(arguments.size()), arguments.data());
}

// An accepted command line must leave the error empty as well as give the right fields. The window
// fields are checked even when the action is help or version, so --windowed has to be recorded
// whatever else is asked for.
TEST(CommandLine, ReadsTheWindowOptions) {
  struct Case {
    std::vector<const char*> arguments;
    CommandLine::Action action;
    bool windowed;
    int width, height;
  };
  // The size after --windowed is optional: in "--windowed --help" the next argument is read as an
  // option of its own, so the size stays 1280x720 and the action becomes help. "1x16384" puts one
  // side at each end of the accepted range, 1 to 16384. With --version before --help, help wins.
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
    // The command line is put together before parsing, so that the trace names the row in each
    // failure message up to the end of this pass of the loop.
    std::string line;
    for (const char* argument : c.arguments) line += std::string(" ") + argument;
    SCOPED_TRACE("room_demo" + line);
    const CommandLine commandLine = parse(c.arguments);
    // EXPECT goes on after a mismatch, so a single run shows each field of the row that differs.
    EXPECT_EQ(commandLine.action, c.action);
    EXPECT_EQ(commandLine.window.windowed, c.windowed);
    EXPECT_EQ(commandLine.window.width, c.width);
    EXPECT_EQ(commandLine.window.height, c.height);
    EXPECT_EQ(commandLine.error, "");
  }
}

// The value of --data is required, unlike the one of --windowed, so the parser takes the next
// argument even when it begins with a dash. When the option is repeated the last folder stands:
// "d" and then "e" gives "e". Without the option the folder is empty.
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

// Each row states the full set of values, defaults included, so an option that disturbs another
// one's field fails here too. The benchmark's frame count and CSV name have their defaults, 900
// and "benchmark.csv", even when the benchmark is off.
TEST(CommandLine, ReadsTheQualityAndBenchmarkOptions) {
  struct Case {
    std::vector<const char*> arguments;
    int particles, shadowMapSize, samples;
    Vsync vsync;
    bool benchmark;
    int frames, firstFrame;
    std::string csv, screenshot;
  };
  // A benchmark's start rounds down to its frame: 0.05 s times 30 is 1.5, which gives frame 1. A
  // video's start rounds up instead. The row with --benchmark-from ahead of --benchmark shows that
  // the order is free, so whether the mode was asked for can be judged only once the whole line is
  // read.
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
    // ASSERT leaves the whole test, not just this row: when the parse is refused, comparing the
    // fields would only bury the error printed here.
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
  // 4 is also the default sample count, so the flag has to record that the option was typed.
  // Comparing the value with the default would miss it.
  EXPECT_TRUE(given.quality.samplesGiven);
  EXPECT_FALSE(given.quality.particlesGiven);
  EXPECT_FALSE(given.quality.shadowMapSizeGiven);
}

// A refused line must give the action fail and an error of a single line. The table holds how each
// error begins, so wording that follows the expected part can change without touching a row.
TEST(CommandLine, RefusesWhatItDoesNotKnowWithOneReason) {
  // Shared by the rows for a bad window size, which differ only in the quoted text put in front of
  // it.
  const std::string sizeHint = "is not a window size: give WIDTHxHEIGHT, each from 1 to 16384";
  struct Case {
    std::vector<const char*> arguments;
    std::string error;
  };
  // A bad argument outweighs --help and --version: "--help" with an empty argument fails, as does
  // "--version extra". Numbers too large for a 32-bit int, such as 3000000000 flakes or a width of
  // 99999999999, must be refused and not wrapped round. A leading dash is treated by option:
  // "-1280x720" after --windowed is an unknown option, while "-5" after --particles is a bad
  // value. In the row from 1.01 to 1.02 at 30 frames a second, the times fall at 30.3 and 30.6
  // frames, both round up to 31, and 31 - 31 leaves no frame.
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
      {{"--window-system"}, "--window-system needs x11, wayland or headless"},
      {{"--size", "640"}, "'640' is not a frame size for --size: give WIDTHxHEIGHT"},
      {{"--size", "0x360"}, "'0x360' is not a frame size for --size"},
      {{"--video"}, "--video needs a file or a folder"},
      {{"--fps", "30"}, "--fps is an option of --video"},
      {{"--video-from", "3", "--benchmark"}, "--video-from is an option of --video"},
      {{"--video", "a.mp4", "--benchmark"}, "--video and --benchmark are two modes"},
      {{"--video", "a.mp4", "--fps", "0"}, "'0' is not a frame rate for --fps"},
      {{"--video", "a.mp4", "--fps", "241"}, "'241' is not a frame rate for --fps"},
      {{"--video", "a.mp4", "--fps", "29.97"}, "'29.97' is not a frame rate for --fps"},
      {{"--video", "a.mp4", "--video-to", "-1"}, "'-1' is not a tour time for --video-to"},
      {{"--video", "a.mp4", "--video-from", "20", "--video-to", "10"},
       "--video-to 10 is not after --video-from 20 by a frame at 60 frames a second"},
      // No frame of the 1/30 s grid between the two.
      {{"--video", "a.mp4", "--video-from", "1.01", "--video-to", "1.02", "--fps", "30"},
       "--video-to 1.02 is not after --video-from 1.01 by a frame"},
      {{"--version=1"}, "unknown option '--version=1'"},
      {{"--version", "extra"}, "unexpected argument 'extra'"},
  };
  for (const Case& c : cases) {
    std::string line;
    // Each argument is quoted in the trace, since some rows differ only by a space at one end or
    // hold an empty argument.
    for (const char* argument : c.arguments) line += std::string(" '") + argument + "'";
    SCOPED_TRACE("room_demo" + line);
    const CommandLine commandLine = parse(c.arguments);
    EXPECT_EQ(commandLine.action, CommandLine::Action::fail);
    // Compares only as many characters as the row gives. An error shorter than that is no problem
    // for substr, which returns what there is, and the comparison then fails.
    EXPECT_EQ(commandLine.error.substr(0, c.error.size()), c.error);
    EXPECT_EQ(commandLine.error.find('\n'), std::string::npos);  // one line
  }
}

// Checks the options together with the functions that turn them into frames: the first frame on
// the tour's grid, the number of frames, and the time of a frame.
TEST(CommandLine, ReadsTheVideoAndItsFramesOnTheTourGrid) {
  struct Case {
    std::vector<const char*> arguments;
    std::string file;
    int fps;
    long firstFrame, frames;
    double firstTime, lastTime;
  };
  // Both ends are multiplied by the rate and rounded up, and the end frame is left out. From 14 to
  // 16 at 30 frames a second gives 420 and 480, so 60 frames, the last at 479/30. From 0.05 to 1
  // at 10 gives 0.5, rounded up to 1, and 10, so 9 frames from 0.1 to 0.9. The whole tour is 1800
  // frames at 60 a second, which is 30 s.
  const Case cases[] = {
      // The whole tour at 60 frames a second.
      {{"--video", "tour.mp4"}, "tour.mp4", 60, 0, 1800, 0.0, 1799.0 / 60},
      {{"--video=out/", "--fps=30", "--video-from", "14", "--video-to", "16"}, "out/", 30, 420,
       60, 14.0, 479.0 / 30},
      // A start between two frames takes the next one; the end is left out.
      {{"--video", "a.webm", "--fps", "10", "--video-from", "0.05", "--video-to", "1"},
       "a.webm", 10, 1, 9, 0.1, 0.9},
      {{"--video", "a.mp4", "--fps", "1", "--video-to", "1"}, "a.mp4", 1, 0, 1, 0.0, 0.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const CommandLine commandLine = parse(c.arguments);
    ASSERT_EQ(commandLine.action, CommandLine::Action::run) << commandLine.error;
    const VideoOptions& video = commandLine.video;
    EXPECT_TRUE(video.enabled);
    EXPECT_EQ(video.file, c.file);
    EXPECT_EQ(video.fps, c.fps);
    EXPECT_EQ(videoFirstFrame(video), c.firstFrame);
    EXPECT_EQ(videoFrameCount(video), c.frames);
    // The index counts from the video's own first frame, not from the start of the tour, so 0 must
    // give the start time. EXPECT_DOUBLE_EQ allows a few units in the last place, because the
    // expected quotients and decimals can round differently from the calculation under test.
    EXPECT_DOUBLE_EQ(videoFrameTime(video, 0), c.firstTime);
    EXPECT_DOUBLE_EQ(videoFrameTime(video, c.frames - 1), c.lastTime);
  }
  // At 30 frames a second a video's frame times are the benchmark's, to the bit: the same
  // pictures.
  const CommandLine thirty = parse({"--video", "a/", "--fps", "30", "--video-from", "14"});
  // Index 9 after a start at frame 420 is tour frame 429. The comparison is exact, so the expected
  // value is written as a product with 1.0 / 30.0: dividing 429 by 30 can differ in the last bit.
  EXPECT_EQ(videoFrameTime(thirty.video, 9), double(429) * (1.0 / 30.0));
}

// --size sets the frame's size, which has its own fields and its own default of 1920x1080, apart
// from the window's 1280x720. The flag tells a size that was typed from the default.
TEST(CommandLine, ReadsTheFrameSizeAndHeadless) {
  const CommandLine plain = parse({});
  EXPECT_EQ(plain.window.frameWidth, 1920);
  EXPECT_EQ(plain.window.frameHeight, 1080);
  EXPECT_FALSE(plain.window.frameSizeGiven);
  const CommandLine sized = parse({"--window-system", "headless", "--size=640x360", "--benchmark"});
  ASSERT_EQ(sized.action, CommandLine::Action::run) << sized.error;
  EXPECT_EQ(sized.window.system, WindowSystem::headless);
  EXPECT_EQ(sized.window.frameWidth, 640);
  EXPECT_EQ(sized.window.frameHeight, 360);
  EXPECT_TRUE(sized.window.frameSizeGiven);
  // The window's own size is another setting.
  EXPECT_EQ(sized.window.width, 1280);
}

TEST(CommandLine, TheVersionLineNamesTheDemoTheWindowLibraryAndTheLoader) {
  // Each version is a dotted number: a loader that did not say its version would show here.
  const std::string line = versionLine();
  // end starts at 0 because sscanf writes it only when the whole format has matched. If reading
  // stops early it stays 0 and cannot equal the length of a line that has text.
  int numbers[9] = {};
  int end = 0;
  // The count returned covers the nine numbers but not %n, and it says nothing of the closing
  // bracket after the last number. %n stores how many characters were read once that bracket has
  // matched, so a missing bracket or text after it shows up in the length check.
  const int read = std::sscanf(line.c_str(), "room_demo %d.%d.%d (GLFW %d.%d.%d, GLEW %d.%d.%d)%n",
                               &numbers[0], &numbers[1], &numbers[2], &numbers[3], &numbers[4],
                               &numbers[5], &numbers[6], &numbers[7], &numbers[8], &end);
  EXPECT_EQ(read, 9) << line;
  EXPECT_EQ(std::size_t(end), line.size()) << line;
}

// With no option the choice stays automatic. After that, x11 and wayland are each tried against
// what this platform and GLFW version must offer, and the parser, windowSystemUnavailable and the
// help's list have to agree on it.
TEST(CommandLine, ChoosesAWindowSystemThisBuildHas) {
  EXPECT_EQ(parse({}).window.system, WindowSystem::automatic);
  // What each choice must give, known from the GLFW headers this build was compiled with and
  // the system, not from the demo's own answer: on Linux GLFW 3.3 draws through X11 only,
  // and 3.4 (Debian 13's, built for both) offers X11 and Wayland; on Windows neither is
  // there. A refusal is one line that names the option and says why.
  struct Case {
    WindowSystem system;
    bool offered;
    const char* refusalStart;  // how the refusal begins, when it is not offered
    const char* because;       // and the reason in it
  };
#if defined(__linux__) && GLFW_VERSION_MAJOR == 3 && GLFW_VERSION_MINOR == 3
  // One table is compiled, picked by platform and GLFW version, and a pair that none covers stops
  // the build instead of passing without expectations. The start of the refusal ends at "3.3." and
  // the reason begins after the patch number, so any 3.3 release matches. The texts of an offered
  // row are empty and not looked at.
  const Case cases[] = {
      {WindowSystem::x11, true, "", ""},
      {WindowSystem::wayland, false, "--window-system wayland: this demo was built with GLFW 3.3.",
       ", which draws through x11 only (GLFW 3.4 chooses between X11 and Wayland;"},
  };
#elif defined(__linux__) && GLFW_VERSION_MAJOR == 3 && GLFW_VERSION_MINOR >= 4
  const Case cases[] = {
      {WindowSystem::x11, true, "", ""},
      {WindowSystem::wayland, true, "", ""},
  };
#elif defined(_WIN32) && GLFW_VERSION_MAJOR == 3 && GLFW_VERSION_MINOR == 3
  const Case cases[] = {
      {WindowSystem::x11, false, "--window-system x11: this demo was built with GLFW 3.3.",
       ", which draws through windows only"},
      {WindowSystem::wayland, false, "--window-system wayland: this demo was built with GLFW 3.3.",
       ", which draws through windows only"},
  };
#elif defined(_WIN32) && GLFW_VERSION_MAJOR == 3 && GLFW_VERSION_MINOR >= 4
  // The start ends at "GLFW 3." because this branch takes each minor version from 4 up.
  const Case cases[] = {
      {WindowSystem::x11, false, "--window-system x11: this demo's GLFW 3.",
       " was built without it"},
      {WindowSystem::wayland, false, "--window-system wayland: this demo's GLFW 3.",
       " was built without it"},
  };
#else
#error "no expected window systems for this system and GLFW version: add them here"
#endif
  for (const Case& c : cases) {
    // Both this string and the joined one below are named variables because the argument lists
    // keep pointers into them. Pointers into temporaries would dangle by the time parse runs.
    const std::string word = windowSystemWord(c.system);
    SCOPED_TRACE(word);
    const std::string joined = "--window-system=" + word;
    // The same request in its two spellings: the value as a separate argument with another option
    // after it, and the value joined by an equals sign. Both must get the same answer.
    const std::vector<const char*> forms[] = {{"--window-system", word.c_str(), "--windowed"},
                                              {joined.c_str()}};
    for (const std::vector<const char*>& arguments : forms) {
      const CommandLine commandLine = parse(arguments);
      if (c.offered) {
        EXPECT_EQ(commandLine.action, CommandLine::Action::run) << commandLine.error;
        EXPECT_EQ(commandLine.window.system, c.system);
        EXPECT_EQ(commandLine.error, "");
      } else {
        EXPECT_EQ(commandLine.action, CommandLine::Action::fail);
        const std::string& error = commandLine.error;
        // rfind with position 0 can match only at the very start, so this asks whether the error
        // begins with the expected text.
        EXPECT_EQ(error.rfind(c.refusalStart, 0), 0u) << error;
        EXPECT_NE(error.find(c.because), std::string::npos) << error;
        EXPECT_EQ(error.find('\n'), std::string::npos) << error;
      }
    }
    // The parser's answer and the one the platform gives agree.
    EXPECT_EQ(windowSystemUnavailable(c.system).empty(), c.offered);
  }
#if defined(__linux__)
  // The help names what the build offers.
  EXPECT_NE(windowSystemsOffered().find("x11"), std::string::npos);
  EXPECT_NE(windowSystemsOffered().find("headless"), std::string::npos);
#if GLFW_VERSION_MINOR >= 4
  // Testing the minor version alone is enough here, as the tables above let a Linux build through
  // only with major version 3.
  EXPECT_NE(windowSystemsOffered().find("wayland"), std::string::npos);
#else
  EXPECT_EQ(windowSystemsOffered().find("wayland"), std::string::npos);
#endif
#endif
}

#if defined(__linux__)
// The environment belongs to the whole process, so a change left behind would reach tests that run
// later. The checks before the restoring loop are EXPECT and not ASSERT for that reason: a failed
// ASSERT would return early and skip it.
TEST(CommandLine, DrawsHeadlessWithoutADisplayOnlyWhereNoInputIsNeeded) {
  // The environment as the test found it is put back at the end.
  struct Saved {
    const char* name;
    std::string value;
    bool set;
  };
  // The flag keeps an unset variable apart from one set to an empty string, which the value alone
  // could not do.
  Saved saved[] = {{"DISPLAY", "", false}, {"WAYLAND_DISPLAY", "", false}};
  for (Saved& variable : saved) {
    // The text is copied into a std::string at once, since the pointer from getenv may no longer
    // be valid after the later calls to setenv and unsetenv.
    const char* value = std::getenv(variable.name);
    variable.set = value != nullptr;
    if (value != nullptr) variable.value = value;
  }
  struct Case {
    const char* display;  // null: unset
    const char* wayland;
    WindowSystem asked;
    bool drawsWithoutInput;
    WindowSystem chosen;
  };
  // Headless is chosen for an automatic request only when neither variable names a display and no
  // input is needed. Either variable with a value, ":1" or "wayland-1", keeps the choice
  // automatic, and so does a need for input. An explicit request is kept as it is: x11 without a
  // display stays x11, and headless with a display stays headless.
  const Case cases[] = {
      {nullptr, nullptr, WindowSystem::automatic, true, WindowSystem::headless},
      {"", "", WindowSystem::automatic, true, WindowSystem::headless},  // set but empty
      {nullptr, nullptr, WindowSystem::automatic, false, WindowSystem::automatic},
      {":1", nullptr, WindowSystem::automatic, true, WindowSystem::automatic},
      {nullptr, "wayland-1", WindowSystem::automatic, true, WindowSystem::automatic},
      {":1", nullptr, WindowSystem::headless, true, WindowSystem::headless},
      {nullptr, nullptr, WindowSystem::x11, true, WindowSystem::x11},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("DISPLAY=") + (c.display ? c.display : "(unset)") +
                 " WAYLAND_DISPLAY=" + (c.wayland ? c.wayland : "(unset)") + " asked " +
                 windowSystemWord(c.asked) + (c.drawsWithoutInput ? ", no input" : ", input"));
    // Null removes the variable, while an empty string leaves it set but empty, which the second
    // row needs. The 1 lets setenv replace a value that is already there.
    const auto put = [](const char* name, const char* value) {
      if (value == nullptr) {
        unsetenv(name);
      } else {
        setenv(name, value, 1);
      }
    };
    // Both variables are written in each row, so nothing carries over from the row before, and
    // this comes ahead of the choice, which depends on them.
    put("DISPLAY", c.display);
    put("WAYLAND_DISPLAY", c.wayland);
    EXPECT_EQ(chooseWindowSystem(c.asked, c.drawsWithoutInput), c.chosen);
    const bool headlessHere = windowSystemHere().rfind("headless", 0) == 0;
    // Two answers about the same environment are held against each other: the description of the
    // window system here must begin with "headless" exactly when no display server is given.
    EXPECT_EQ(headlessHere, !displayServerGiven());
  }
  for (const Saved& variable : saved) {
    // A variable that was unset at the start is removed again, as setting it to an empty string
    // would not put back the same state.
    if (variable.set) {
      setenv(variable.name, variable.value.c_str(), 1);
    } else {
      unsetenv(variable.name);
    }
  }
  // Headless has no input, which is why an automatic choice must not fall back to it when input is
  // needed. These abilities are asked for by name, after the environment is restored.
  EXPECT_FALSE(windowSystemAbilities(WindowSystem::headless).input);
  EXPECT_FALSE(windowSystemAbilities(WindowSystem::headless).swap);
  EXPECT_TRUE(windowSystemAbilities(WindowSystem::x11).input);
}
#endif

}  // namespace
