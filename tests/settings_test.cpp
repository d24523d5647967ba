// The settings' table and --set: every name reads its values, refuses others in one line,
// shows its default, and the command line takes them in turn.
#include "options.h"
#include "settings.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Puts the program name in slot 0, where argv has it, so the tests list only what follows. The
// vector is taken by value, so the insertion leaves the caller's list alone, even a const one.
CommandLine parse(std::vector<const char*> arguments) {
  arguments.insert(arguments.begin(), "room_demo");
  return parseCommandLine(int(arguments.size()), arguments.data());
}

TEST(Settings, EveryRowReadsBackWhatItShowsAndItsDefaultIsTheRecordsDefault) {
  const Settings defaults;
  // Walks the table itself, so a row added to settingRows is tested here without another case.
  for (std::size_t r = 0; r < settingRowCount; ++r) {
    const SettingRow& row = settingRows[r];
    SCOPED_TRACE(row.name);
    Settings read;
    read.shadow.mapSize = 4096;  // not the default, so that reading the default shows
    read.view.shadowMap = true;
    // A round trip: the text that show gives for the default is fed back through readSetting. For
    // the map's size, 2048 has to replace the 4096 put in above before the two shown texts agree.
    EXPECT_EQ(readSetting(std::string(row.name) + "=" + row.show(defaults), read), "");
    EXPECT_EQ(row.show(read), row.show(defaults));
    // The help has to spell out each row as name=values, so the row's two strings and the help
    // text must change together.
    EXPECT_NE(settingsHelp().find(std::string(row.name) + "=" + row.values), std::string::npos);
  }
  EXPECT_EQ(settingsChanged(defaults), "");
  EXPECT_TRUE(sameSettings(defaults, Settings{}));
}

TEST(Settings, ReadsEachKindOfValue) {
  struct Case {
    const char* given;
    const char* changed;  // what settingsChanged then says
  };
  // The numbers include both ends of a range, such as 0 and 4 for the bias or 512 and 8192 for the
  // map's size, since the limits themselves are accepted. Where nothing is expected back, the
  // value given equals the default: 1.0 for the bias is read as a number and then no longer counts
  // as a change.
  const Case cases[] = {
      {"view.shadow-map=on", "view.shadow-map=on"},
      {"view.light-box=on", "view.light-box=on"},
      {"view.wireframe=on", "view.wireframe=on"},
      {"view.wireframe=off", ""},
      {"shadow.filter=tent", "shadow.filter=tent"},
      {"shadow.filter=nearest", "shadow.filter=nearest"},
      {"shadow.filter=single", ""},
      {"shadow.bias=0", "shadow.bias=0"},
      {"shadow.bias=2.5", "shadow.bias=2.5"},
      {"shadow.bias=4", "shadow.bias=4"},
      {"shadow.bias=1.0", ""},
      {"shadow.map-size=512", "shadow.map-size=512"},
      {"shadow.map-size=8192", "shadow.map-size=8192"},
      {"light.azimuth=-180", "light.azimuth=-180"},
      {"light.azimuth=45.5", "light.azimuth=45.5"},
      {"light.elevation=35", "light.elevation=35"},
      {"light.elevation=36.87", ""},
      {"snow.paused=on", "snow.paused=on"},
      {"snow.flakes=1000", "snow.flakes=1000"},
      {"snow.size=0.25", "snow.size=0.25"},
      {"tour.speed=4", "tour.speed=4"},
      {"tour.free-look=on", "tour.free-look=on"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.given);
    // A fresh record for each case, so that settingsChanged can name only the setting just read.
    Settings settings;
    EXPECT_EQ(readSetting(c.given, settings), "");
    EXPECT_EQ(settingsChanged(settings), c.changed);
  }
}

TEST(Settings, SetOnTheCommandLineTakesEachInTurnAndRefusesInOneLine) {
  // Mixes the two spellings, --set NAME=VALUE and --set=NAME=VALUE. The shadow map is turned on
  // and later off: the last value wins, and being the default again it drops out of the changed
  // list.
  const CommandLine several = parse({"--set", "view.shadow-map=on", "--set=shadow.filter=tent",
                                     "--set", "light.elevation=35", "--set", "view.shadow-map=off"});
  ASSERT_EQ(several.action, CommandLine::Action::run) << several.error;
  EXPECT_EQ(settingsChanged(several.settings), "shadow.filter=tent light.elevation=35");
  // The flag tells a size that was asked for from one merely left at its default; none of these
  // four settings touches it.
  EXPECT_FALSE(several.quality.shadowMapSizeGiven);

  // The map's size is the quality option's too, either way round.
  const CommandLine mapSize = parse({"--set", "shadow.map-size=1024"});
  EXPECT_EQ(mapSize.quality.shadowMapSize, 1024);
  EXPECT_TRUE(mapSize.quality.shadowMapSizeGiven);
  const CommandLine quality = parse({"--shadow-map-size", "4096"});
  EXPECT_EQ(quality.settings.shadow.mapSize, 4096);

  struct Case {
    std::vector<const char*> arguments;
    std::string error;
  };
  // The cases run from an unknown name through a missing value to values of the wrong form or just
  // out of range, such as 511 and 8193 around 512 to 8192. 1e2 would be 100, well within the
  // azimuth's range, but is refused for its exponent.
  const Case cases[] = {
      {{"--set", "view.shadowmap=on"},
       "unknown setting 'view.shadowmap' for --set: the names are in --help"},
      {{"--set", "view.shadow-map"},
       "--set view.shadow-map needs a value: --set view.shadow-map=on|off"},
      {{"--set", "view.shadow-map=yes"}, "'yes' is not a value of view.shadow-map: give on or off"},
      {{"--set", "shadow.filter=pcf"},
       "'pcf' is not a value of shadow.filter: give single, nearest or tent"},
      {{"--set", "shadow.bias=4.01"},
       "'4.01' is not a value of shadow.bias: give a decimal number from 0 to 4"},
      {{"--set", "shadow.bias=-0.5"},
       "'-0.5' is not a value of shadow.bias: give a decimal number from 0 to 4"},
      {{"--set", "shadow.map-size=511"},
       "'511' is not a value of shadow.map-size: give a whole number from 512 to 8192"},
      {{"--set", "shadow.map-size=8193"},
       "'8193' is not a value of shadow.map-size: give a whole number from 512 to 8192"},
      {{"--set", "light.elevation=0"},
       "'0' is not a value of light.elevation: give a decimal number from 1 to 90"},
      {{"--set", "light.azimuth=1e2"},
       "'1e2' is not a value of light.azimuth: give a decimal number from -180 to 180"},
      {{"--set", "tour.speed=0.2"},
       "'0.2' is not a value of tour.speed: give a decimal number from 0.25 to 4"},
      {{"--set", "snow.flakes=0"},
       "'0' is not a value of snow.flakes: give a whole number from 1 to 100000000"},
      {{"--set"}, "--set needs a setting: --set NAME=VALUE"},
  };
  for (const Case& c : cases) {
    std::string line;
    for (const char* argument : c.arguments) line += std::string(" ") + argument;
    SCOPED_TRACE("room_demo" + line);
    const CommandLine commandLine = parse(c.arguments);
    EXPECT_EQ(commandLine.action, CommandLine::Action::fail);
    // The whole message is compared, so a changed limit or wording in the table has to be changed
    // here too.
    EXPECT_EQ(commandLine.error, c.error);
    EXPECT_EQ(commandLine.error.find('\n'), std::string::npos);
  }
}

}  // namespace
