// How the demo starts: its window, the work of its frames, and what a mode asks of start-up.
// The option table (modes/options.h) fills these from the command line.
#pragma once

#include "settings.h"
#include "window_system.h"

// How the demo opens its window.
struct WindowOptions {
  bool windowed = false;  // false: 1920x1080 full screen on the primary monitor
  int width = 1280;       // the window's size when windowed
  int height = 720;
  WindowSystem system = WindowSystem::automatic;  // X11, Wayland or headless; automatic: see
                                                  // chooseWindowSystem
  // The size of frames drawn off-screen: headless, and every frame of a video.
  int frameWidth = 1920;
  int frameHeight = 1080;
  bool frameSizeGiven = false;  // --size was named: refused where nothing is drawn off-screen
};

// Whether the demo sets the swap interval: left to the driver unless asked.
enum class Vsync { driverDefault, on, off };

// "on", "off" or "the driver's default", for the settings the demo prints and shows.
const char* vsyncName(Vsync vsync);

// The work each frame does. The defaults are the demo's own; each value given is checked
// against the driver's limits once the context exists (startDemo).
struct QualityOptions {
  int particles = 100000;     // the flake buffers' capacity, 1 or more
  int shadowMapSize = 2048;   // texels on each side of the shadow map, 1 or more
  int samples = 4;            // samples per pixel: 0, 2, 4 or 8
  Vsync vsync = Vsync::driverDefault;
  bool particlesGiven = false;  // which values the command line named: only those are checked
  bool shadowMapSizeGiven = false;
  bool samplesGiven = false;
};

// How the demo starts: its window, the work of its frames, and its particles' seed.
struct DemoOptions {
  WindowOptions window;
  QualityOptions quality;
  bool fixedSeed = false;  // seed the particles from calendar time 0, not the current time
  bool overlay = false;    // show the overlay from the first frame
  // Draw off-screen at window.frameWidth x frameHeight whatever the window system (a video);
  // headless always does.
  bool offscreen = false;
  // The camera reads neither the mouse nor the keys, so that the frames follow the tour and
  // its still free look alone (a video); Escape still ends the run.
  bool cameraIgnoresInput = false;
  Settings settings;  // the settings the run starts with (--set)
};
