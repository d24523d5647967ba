// Keys, screenshots, full screen and the window's size.
#include "keys.h"

#include <cstdio>
#include <ctime>
#include <filesystem>

#include "camera.h"
#include "demo.h"
#include "demo_clock.h"
#include "readback.h"
#include "system.h"
#include "window.h"

namespace {

// Key presses are turned into changes between frames. The callback here does no work beyond
// marking controls.pending, and beforeFrame acts on those marks, then takes up the window's size
// and says whether to draw. The calls go in the order beforeFrame, drawControlledFrame,
// afterFrameDrawn, afterFrameShown. A screenshot mark outlives beforeFrame, because its picture
// exists only once the frame is drawn, and afterFrameDrawn uses it up.
void onKey(DemoKey key, void* user) {
  PendingKeys& pending = static_cast<Controls*>(user)->pending;
  switch (key) {
    case DemoKey::overlay:
      pending.overlay = !pending.overlay;  // two presses between frames cancel out
      break;
    case DemoKey::pause:
      pending.pause = !pending.pause;
      break;
    case DemoKey::restart:
      // Set rather than flipped: two presses before a frame still mean one restart, not none.
      pending.restart = true;
      break;
    case DemoKey::screenshot:
      pending.screenshot = true;
      break;
    case DemoKey::fullScreen:
      pending.fullScreen = !pending.fullScreen;
      break;
    case DemoKey::settingsPanel:
      pending.settingsPanel = !pending.settingsPanel;
      break;
    case DemoKey::shadowMapView:
      pending.shadowMapView = !pending.shadowMapView;
      break;
    case DemoKey::wireframeView:
      pending.wireframeView = !pending.wireframeView;
      break;
    default:
      break;
  }
}

// The new state comes from the clock itself, so there is no second paused flag to keep in step
// with it.
void togglePause(Demo& demo) {
  const bool pausing = !demoClockPaused();
  pauseDemoClock(pausing);
  // The frame-time report starts afresh: the paused frames are not the machine's speed.
  if (!pausing) startReportClock(demo.clock, demoClockNow());
  std::printf(pausing ? "Paused (P resumes).\n" : "Resumed.\n");
  // Shows the message at once even when stdout is a pipe or a file, which is buffered in blocks.
  std::fflush(stdout);
}

// Takes a new framebuffer size: the viewport follows it, and a stand-in framebuffer is made
// anew at that size. False for a minimised window.
bool followWindowSize(Demo& demo, const Controls& controls) {
  // Windows gives a minimised window a 0 x 0 framebuffer; X keeps its size.
  if (windowMinimised(demo.window)) return false;
  int width = 0, height = 0;
  windowFramebufferSize(demo.window, width, height);
  // The stored size is left as it was, so a window that comes back at its old size needs nothing
  // remade.
  if (width <= 0 || height <= 0) return false;
  if (width == demo.framebufferWidth && height == demo.framebufferHeight) return true;
  demo.framebufferWidth = width;
  demo.framebufferHeight = height;
  windowSize(demo.window, demo.clientWidth, demo.clientHeight);
  if (demo.frameTarget.framebuffer != 0) {
    releaseFrameTarget(demo.frameTarget);
    if (!createFrameTarget(demo.frameTarget, width, height, controls.samples)) {
      std::fprintf(stderr, "The multisampled frame buffer is incomplete at %dx%d\n", width,
                   height);
    }
  }
  return true;
}

}  // namespace

std::string freeScreenshotName(const std::string& folder, const std::string& timestamp) {
  const std::filesystem::path base = std::filesystem::path(folder) / ("room_demo-" + timestamp);
  std::string name = base.string() + ".png";
  // With an error code, exists() returns false on failure instead of throwing, so the loop ends
  // and the name at hand is returned.
  std::error_code error;
  // With the plain name and its -2 both taken, the first pass makes -2, the second -3, and the
  // loop stops there.
  for (int copy = 2; std::filesystem::exists(name, error); ++copy) {
    name = base.string() + "-" + std::to_string(copy) + ".png";
  }
  return name;
}

void installControls(Demo& demo, Controls& controls) {
  // onKey casts this pointer back to Controls* unchecked, so it must point to exactly that type.
  onDemoKeys(demo.window, onKey, &controls);
}

bool beforeFrame(Demo& demo, Controls& controls) {
  PendingKeys& pending = controls.pending;
  if (pending.pause) togglePause(demo);
  if (pending.restart) {
    // The camera's next update is a first one: the tour's time starts at 0 there.
    resetCameraState();
    std::printf("The tour starts again.\n");
    std::fflush(stdout);
  }
  // Comes before followWindowSize, so a size already changed by the switch is taken up for this
  // same frame.
  if (pending.fullScreen) toggleFullScreen(demo.window, controls.windowedPlace);
  if (pending.overlay) toggleOverlay(controls.overlay, demo);
  if (pending.settingsPanel) toggleSettingsPanel(controls.overlay, demo);
  if (pending.shadowMapView) demo.settings.view.shadowMap = !demo.settings.view.shadowMap;
  if (pending.wireframeView) demo.settings.view.wireframe = !demo.settings.view.wireframe;
  const bool screenshot = pending.screenshot;
  // Clears the marks together so that no key acts twice, then restores the screenshot's.
  pending = PendingKeys{};
  pending.screenshot = screenshot;
  return followWindowSize(demo, controls);
}

void drawControlledFrame(Demo& demo, Controls& controls, const DemoOptions& options) {
  renderFrameWithOverlay(demo, controls.overlay, options);
}

void afterFrameDrawn(Demo& demo, Controls& controls) {
  if (!controls.pending.screenshot) return;
  // Cleared before the attempt: a picture that cannot be written is reported once, not tried again
  // every frame.
  controls.pending.screenshot = false;
  const std::string name = freeScreenshotName(controls.screenshotFolder, localTimestamp());
  const CapturedImage image = readWindowPixels(demo.framebufferWidth, demo.framebufferHeight);
  const std::string failure = writeCapturedPng(name, image);
  // An empty string means the file was written; otherwise it holds the reason.
  if (failure.empty()) {
    std::printf("Saved screenshot: %s\n", name.c_str());
    std::fflush(stdout);
  } else {
    std::fprintf(stderr, "room_demo: %s\n", failure.c_str());
  }
}

void afterFrameShown(Demo& demo, const Controls& controls) {
  if (demoClockPaused() && !controls.overlay.panelShown) putCursorAt(demo.window, cursorAnchorX, cursorAnchorY);
}
