// The settings a run can change while it draws: the views that look inside the demo (the
// shadow map, the light's box, wireframe), the shadow's filter, bias and map size, the light's
// direction, the snow and the tour. One record holds them; the F2 panel edits it, and
// `--set NAME=VALUE` sets it from the command line, through one table of rows (its name, its
// values, its help and the code that reads and shows it). Every default is the demo's own
// behaviour: a run that changes none draws exactly what it drew without them.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// How the shaded pass filters its shadow-map comparison.
enum class ShadowFilter {
  single,   // one comparison, filtered over 2x2 texels by the sampler (the demo's own)
  nearest,  // one texel's comparison, no filtering: a hard edge
  tent,     // four filtered taps weighing 3x3 texels as a tent: a wider edge
};

struct ViewSettings {
  bool shadowMap = false;  // the depth map in the lower left corner, as grey (near dark)
  bool lightBox = false;   // the shadow pass's box drawn as lines in the room
  bool wireframe = false;  // the shaded pass drawn as lines
};

struct ShadowSettings {
  ShadowFilter filter = ShadowFilter::single;
  float bias = 1.0f;  // the depth bias's factor, 0 to 4
  int mapSize = 2048;  // texels on each side of the map, 512 to 8192
};

// The light's direction, towards the light, in degrees: the azimuth about the world's y axis
// from +z towards +x, the elevation above the floor. The defaults are the demo's own light.
constexpr float defaultLightAzimuth = 0.0f;
constexpr float defaultLightElevation = 36.87f;
struct LightSettings {
  float azimuth = defaultLightAzimuth;      // -180 to 180
  float elevation = defaultLightElevation;  // 1 to 90
};

struct SnowSettings {
  bool paused = false;   // the simulation stands still; the flakes are still drawn
  int flakes = 100000;   // the most flakes drawn, of the live ones (1 or more)
  float size = 1.0f;     // the sprites' size as a factor, 0.25 to 4
};

struct TourSettings {
  float speed = 1.0f;     // the tour's time runs this many times as fast, 0.25 to 4
  bool freeLook = false;  // the tour ends at once: free look from the start
};

struct Settings {
  ViewSettings view;
  ShadowSettings shadow;
  LightSettings light;
  SnowSettings snow;
  TourSettings tour;
};

// One setting: its name ("view.shadow-map"), its values for --help ("on|off"), one line of
// help, and its reader (an empty string, or the reason the value is refused) and writer (the
// value as --set takes it).
struct SettingRow {
  const char* name;
  const char* values;
  const char* help;
  std::string (*read)(std::string_view value, Settings& settings);
  std::string (*show)(const Settings& settings);
};

extern const SettingRow settingRows[];
extern const std::size_t settingRowCount;

// Reads one NAME=VALUE into `settings`: an empty string, or the line refusing it (an unknown
// name, a missing '=', a value out of range).
std::string readSetting(std::string_view nameAndValue, Settings& settings);

// The settings that differ from the defaults, as NAME=VALUE joined by spaces; empty for none.
std::string settingsChanged(const Settings& settings);

// Whether two records are the same setting for setting.
bool sameSettings(const Settings& a, const Settings& b);

// The --help section: one row per setting, its values, its help and its default.
std::string settingsHelp();
