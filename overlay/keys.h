// The demo's keys beyond Escape and the arrows, and its window as the user changes it:
//   F1   shows or hides the overlay
//   P    pauses and resumes: the tour's clock and the snow stop, the picture stands still
//   R    starts the tour again from 0 s (the snow falls on)
//   F12  saves the window's picture (with the overlay when it is shown) as a PNG in the
//        folder the demo was started in, and prints its name
//   F11  switches between full screen and a window
//   F2   shows or hides the settings panel (the cursor is free while it is shown)
//   F3   shows or hides the shadow map in the corner (the setting view.shadow-map)
//   F4   switches wireframe on or off (view.wireframe)
// A resized window is followed (the viewport takes the new framebuffer size; the projection
// keeps the tour's 4:3); a minimised one is not drawn, and the clock goes on meanwhile.
#pragma once

#include <string>

#include "overlay.h"
#include "window.h"

struct Demo;
struct DemoOptions;

// Keys pressed since the last frame, by the key callback.
struct PendingKeys {
  bool overlay = false;
  bool pause = false;
  bool restart = false;
  bool screenshot = false;
  bool fullScreen = false;
  bool settingsPanel = false;
  bool shadowMapView = false;
  bool wireframeView = false;
};

struct Controls {
  PendingKeys pending;
  std::string screenshotFolder;  // where F12's pictures go: the folder the demo started in
  WindowedPlace windowedPlace;   // where F11 puts the window back (the last windowed place)
  int samples = 4;  // the samples asked for: a stand-in framebuffer remade at a new size keeps them
  Overlay overlay;
};

// Installs the key callback on the demo's window (no GL call); `controls` must outlive the
// window.
void installControls(Demo& demo, Controls& controls);

// Before a frame: acts on the keys pressed since the last one (F12 stays pending for
// afterFrameDrawn) and follows the window's framebuffer size. False while the window is
// minimised (a 0 x 0 framebuffer): nothing is to be drawn.
bool beforeFrame(Demo& demo, Controls& controls);

// The frame, with the overlay when it is shown.
void drawControlledFrame(Demo& demo, Controls& controls, const DemoOptions& options);

// After the frame is drawn, before its swap: saves the picture if F12 was pressed.
void afterFrameDrawn(Demo& demo, Controls& controls);

// After the swap and the event poll: while paused (and the settings panel is not shown), the
// cursor goes back to the camera's anchor, so that a moving mouse does not turn the still
// camera.
void afterFrameShown(Demo& demo, const Controls& controls);

// A name for a screenshot in `folder` that no file has yet: room_demo-YYYYMMDD-HHMMSS.png,
// with -2, -3, ... before the extension when that is taken.
std::string freeScreenshotName(const std::string& folder, const std::string& timestamp);
