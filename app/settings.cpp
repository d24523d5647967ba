// The settings' table: each row reads its value from text and shows it as text.
#include "settings.h"

#include <charconv>
#include <cstdio>
#include <iterator>

namespace {

// The result doubles as the failure signal: an empty string from a reader means accepted, so a
// refusal must carry text. For "maybe" given to view.wireframe it reads: 'maybe' is not a value of
// view.wireframe: give on or off.
std::string refusedValue(std::string_view name, std::string_view value, std::string_view hint) {
  return "'" + std::string(value) + "' is not a value of " + std::string(name) + ": give " +
         std::string(hint);
}

// The match is exact, so "On" or "1" is refused. A refusal leaves `out` as it was, which keeps the
// setting's earlier value.
bool readSwitch(std::string_view value, bool& out) {
  if (value == "on") {
    out = true;
    return true;
  }
  if (value == "off") {
    out = false;
    return true;
  }
  return false;
}

// A plain decimal number (an optional minus sign, digits, an optional fraction) from least to
// most.
bool readDecimal(std::string_view value, float least, float most, float& out) {
  // The empty test comes first because value[0] may not be read from an empty view.
  if (value.empty() || value[0] == '+') return false;
  float parsed = 0.0f;
  // from_chars ignores the locale, so the decimal mark is a point everywhere. The fixed format
  // takes no exponent: "1e3" stops at the "e" and is refused below for its leftover text.
  const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), parsed,
                                            std::chars_format::fixed);
  // Both limits are allowed values. The range tests are negated because from_chars also accepts
  // "nan": every comparison with it is false, so a plain `parsed < least` would let it through.
  if (error != std::errc() || end != value.data() + value.size() || !(parsed >= least) ||
      !(parsed <= most)) {
    return false;
  }
  // Written only after every check has passed, so a refused value never changes the setting.
  out = parsed;
  return true;
}

bool readWhole(std::string_view value, int least, int most, int& out) {
  // Signs are refused outright, so "-0" does not pass as a zero.
  if (value.empty() || value[0] == '-' || value[0] == '+') return false;
  int parsed = 0;
  const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), parsed);
  // Digits too large for an int come back as an error instead of wrapping, and "512.5" is refused
  // because parsing ends at the point.
  if (error != std::errc() || end != value.data() + value.size() || parsed < least ||
      parsed > most) {
    return false;
  }
  out = parsed;
  return true;
}

// "0..4" as "a decimal number from 0 to 4".
std::string rangeHint(std::string_view values) {
  // The text must contain "..", since the position found is used unchecked. A single point does
  // not match: "0.25..4" splits into "0.25" and "4".
  const std::size_t dots = values.find("..");
  return "a decimal number from " + std::string(values.substr(0, dots)) + " to " +
         std::string(values.substr(dots + 2));
}

std::string showSwitch(bool on) { return on ? "on" : "off"; }

// Up to two decimals, without trailing zeros: 1, 0.25, 36.87.
std::string showDecimal(float value) {
  char text[32];
  // Rounding to two decimals hides float error: the float nearest 36.87 still shows as 36.87.
  std::snprintf(text, sizeof text, "%.2f", double(value));
  std::string shown = text;
  while (shown.back() == '0') shown.pop_back();
  // The point stops the loop above from eating zeros of the whole part: "10.00" becomes "10." and
  // then "10".
  if (shown.back() == '.') shown.pop_back();
  // A small negative such as -0.001 prints as "-0.00" and is stripped to "-0"; it must show like
  // zero, because settings are compared by this text.
  if (shown == "-0") shown = "0";
  return shown;
}

// A macro, because the row holds plain function pointers: the lambdas cannot capture, so the name
// and the member path are written into each one.
#define SWITCH_ROW(NAME, FIELD, HELP)                                                  \
  {NAME, "on|off", HELP,                                                               \
   [](std::string_view value, Settings& s) -> std::string {                            \
     return readSwitch(value, s.FIELD) ? "" : refusedValue(NAME, value, "on or off");  \
   },                                                                                  \
   [](const Settings& s) { return showSwitch(s.FIELD); }}

// VALUES feeds the help and the refusal, while LEAST and MOST are what is enforced. Change them
// together or the messages will give the wrong range.
#define DECIMAL_ROW(NAME, VALUES, FIELD, LEAST, MOST, HELP)                                  \
  {NAME, VALUES, HELP,                                                                       \
   [](std::string_view value, Settings& s) -> std::string {                                  \
     return readDecimal(value, LEAST, MOST, s.FIELD)                                         \
                ? ""                                                                         \
                : refusedValue(NAME, value, rangeHint(VALUES));                             \
   },                                                                                        \
   [](const Settings& s) { return showDecimal(s.FIELD); }}

// Reading and showing both use these names, so a shown filter can be read back. A new enumerator
// needs a case here, or it shows as "single", and a place in readFilter's list.
const char* filterName(ShadowFilter filter) {
  switch (filter) {
    case ShadowFilter::nearest:
      return "nearest";
    case ShadowFilter::tent:
      return "tent";
    default:
      return "single";
  }
}

std::string readFilter(std::string_view value, Settings& s) {
  for (ShadowFilter filter : {ShadowFilter::single, ShadowFilter::nearest, ShadowFilter::tent}) {
    if (value == filterName(filter)) {
      s.shadow.filter = filter;
      return {};
    }
  }
  return refusedValue("shadow.filter", value, "single, nearest or tent");
}

// Takes any whole number in the range, not only powers of two. The limits are repeated in the hint
// and in the table row.
std::string readMapSize(std::string_view value, Settings& s) {
  return readWhole(value, 512, 8192, s.shadow.mapSize)
             ? ""
             : refusedValue("shadow.map-size", value, "a whole number from 512 to 8192");
}

std::string readFlakes(std::string_view value, Settings& s) {
  return readWhole(value, 1, 100000000, s.snow.flakes)
             ? ""
             : refusedValue("snow.flakes", value, "a whole number from 1 to 100000000");
}

}  // namespace

// The order here is the order of the help and of settingsChanged. Names must be unique, since
// readSetting stops at the first match.
const SettingRow settingRows[] = {
    SWITCH_ROW("view.shadow-map", view.shadowMap,
               "the shadow map in the lower left corner, a quarter of the\n"
               "frame's height high, its depth as grey (near dark)"),
    SWITCH_ROW("view.light-box", view.lightBox,
               "the light's box (the shadow pass's orthographic volume)\n"
               "drawn as lines in the room"),
    SWITCH_ROW("view.wireframe", view.wireframe, "the shaded pass drawn as lines"),
    {"shadow.filter", "single|nearest|tent",
     "the shadow's filtering: one filtered comparison, one\n"
     "texel with no filtering, or a 3x3 tent of four filtered taps",
     readFilter, [](const Settings& s) { return std::string(filterName(s.shadow.filter)); }},
    DECIMAL_ROW("shadow.bias", "0..4", shadow.bias, 0.0f, 4.0f,
                "the shadow test's depth bias, as a factor of the demo's own"),
    {"shadow.map-size", "512..8192",
     "texels on each side of the shadow map (as --shadow-map-size);\n"
     "a new size is made before the next frame",
     readMapSize, [](const Settings& s) { return std::to_string(s.shadow.mapSize); }},
    DECIMAL_ROW("light.azimuth", "-180..180", light.azimuth, -180.0f, 180.0f,
                "the light's direction about the vertical, in degrees from +z\n"
                "towards +x; the shadow pass's box turns with it"),
    DECIMAL_ROW("light.elevation", "1..90", light.elevation, 1.0f, 90.0f,
                "the light's height above the floor, in degrees; the shadow\n"
                "pass's box tilts with it"),
    SWITCH_ROW("snow.paused", snow.paused, "the snow stands still (it is still drawn)"),
    {"snow.flakes", "N", "draw at most N of the live flakes, the first ones (as\n"
                         "--particles thins them)",
     readFlakes, [](const Settings& s) { return std::to_string(s.snow.flakes); }},
    DECIMAL_ROW("snow.size", "0.25..4", snow.size, 0.25f, 4.0f,
                "the flakes' size, as a factor of their own"),
    DECIMAL_ROW("tour.speed", "0.25..4", tour.speed, 0.25f, 4.0f,
                "the tour's time runs this many times as fast"),
    SWITCH_ROW("tour.free-look", tour.freeLook, "end the tour at once: free look from the start"),
};

// The header declares the array without a bound, so code outside this file needs this count to
// walk it.
const std::size_t settingRowCount = std::size(settingRows);

// Splits at the first '='; with none, the whole text is the name. An unknown name is therefore
// reported before a missing value.
std::string readSetting(std::string_view nameAndValue, Settings& settings) {
  const std::size_t equals = nameAndValue.find('=');
  const std::string_view name = nameAndValue.substr(0, equals);
  for (const SettingRow& row : settingRows) {
    if (name != row.name) continue;
    if (equals == std::string_view::npos) {
      return "--set " + std::string(name) + " needs a value: --set " + std::string(name) + "=" +
             row.values;
    }
    // "snow.size=" reaches the reader with an empty value and is refused there, with the range in
    // the message.
    return row.read(nameAndValue.substr(equals + 1), settings);
  }
  return "unknown setting '" + std::string(name) + "' for --set: the names are in --help";
}

// Compares each row's shown text with that of a default record, so a difference lost in rounding
// to two decimals is not listed.
std::string settingsChanged(const Settings& settings) {
  const Settings defaults;
  std::string changed;
  for (const SettingRow& row : settingRows) {
    const std::string value = row.show(settings);
    if (value == row.show(defaults)) continue;
    changed += (changed.empty() ? "" : " ") + std::string(row.name) + "=" + value;
  }
  return changed;
}

// Equality is that of the shown text: a bias of 1.001 and one of 1.004 both show as "1" and count
// as the same.
bool sameSettings(const Settings& a, const Settings& b) {
  for (const SettingRow& row : settingRows) {
    if (row.show(a) != row.show(b)) return false;
  }
  return true;
}

std::string settingsHelp() {
  const Settings defaults;
  constexpr std::size_t column = 29;
  std::string text;
  for (const SettingRow& row : settingRows) {
    std::string line = "  " + std::string(row.name) + "=" + row.values;
    // Help starts at the column only if two spaces fit before it. "  view.shadow-map=on|off" is 24
    // long and gets 5 spaces; the 35 of shadow.filter's row push its help to the next line. The
    // test also keeps the unsigned subtraction from wrapping.
    line += line.size() + 2 > column ? "\n" + std::string(column, ' ')
                                     : std::string(column - line.size(), ' ');
    for (const char* c = row.help; *c != '\0'; ++c) {
      line += *c;
      if (*c == '\n') line += std::string(column, ' ');
    }
    // The default ends the last line, or goes on a line of its own where it would pass 90
    // columns.
    const std::string shownDefault = "(default " + row.show(defaults) + ")";
    // Length of the text after the last newline, its indent included.
    const std::size_t lastLine = line.size() - (line.rfind('\n') == std::string::npos
                                                     ? 0
                                                     : line.rfind('\n') + 1);
    // For view.wireframe, 59 columns, a space and the 13 of "(default off)" make 73, so the
    // default stays on the line.
    line += lastLine + 1 + shownDefault.size() > 90
                ? "\n" + std::string(column, ' ') + shownDefault
                : " " + shownDefault;
    text += line + "\n";
  }
  return text;
}
