// Keys, screenshots, full screen and the window's size.
#include "keys.h"

#include <GLFW/glfw3.h>

#include <cstdio>
#include <ctime>
#include <filesystem>

#include "camera.h"
#include "demo.h"
#include "demo_clock.h"
#include "readback.h"
#include "system.h"
#include "window_system.h"

namespace {

// The full-screen mode F11 switches to, as the demo starts without --windowed.
constexpr int fullScreenWidth = 1920;
constexpr int fullScreenHeight = 1080;

void onKey(GLFWwindow* window, int key, int /*scancode*/, int action, int /*mods*/) {
  if (action != GLFW_PRESS) return;
  auto* controls = static_cast<Controls*>(glfwGetWindowUserPointer(window));
  if (controls == nullptr) return;
  PendingKeys& pending = controls->pending;
  switch (key) {
    case GLFW_KEY_F1:
      pending.overlay = !pending.overlay;  // two presses between frames cancel out
      break;
    case GLFW_KEY_P:
      pending.pause = !pending.pause;
      break;
    case GLFW_KEY_R:
      pending.restart = true;
      break;
    case GLFW_KEY_F12:
      pending.screenshot = true;
      break;
    case GLFW_KEY_F11:
      pending.fullScreen = !pending.fullScreen;
      break;
    default:
      break;
  }
}

void togglePause(Demo& demo) {
  const bool pausing = !demoClockPaused();
  pauseDemoClock(pausing);
  // The frame-time report starts afresh: the paused frames are not the machine's speed.
  if (!pausing) startFrameClock(demo.clock, demoClockNow());
  std::printf(pausing ? "Paused (P resumes).\n" : "Resumed.\n");
  std::fflush(stdout);
}

void toggleFullScreen(Demo& demo, Controls& controls) {
  GLFWwindow* window = demo.window;
  if (glfwGetWindowMonitor(window) != nullptr) {
    glfwSetWindowMonitor(window, nullptr, controls.windowedX, controls.windowedY,
                         controls.windowedWidth, controls.windowedHeight, 0);
    return;
  }
  // Wayland does not tell a window where it is (nor lets it choose): the place is left to
  // the compositor there.
  if (windowPositionKnown()) glfwGetWindowPos(window, &controls.windowedX, &controls.windowedY);
  glfwGetWindowSize(window, &controls.windowedWidth, &controls.windowedHeight);
  glfwSetWindowMonitor(window, glfwGetPrimaryMonitor(), 0, 0, fullScreenWidth, fullScreenHeight,
                       GLFW_DONT_CARE);
}

// Takes a new framebuffer size: the viewport follows it, and a stand-in framebuffer is made
// anew at that size. False for a minimised window.
bool followWindowSize(Demo& demo, const Controls& controls) {
  // Windows gives a minimised window a 0 x 0 framebuffer; X keeps its size.
  if (glfwGetWindowAttrib(demo.window, GLFW_ICONIFIED)) return false;
  int width = 0, height = 0;
  glfwGetFramebufferSize(demo.window, &width, &height);
  if (width <= 0 || height <= 0) return false;
  if (width == demo.framebufferWidth && height == demo.framebufferHeight) return true;
  demo.framebufferWidth = width;
  demo.framebufferHeight = height;
  glfwGetWindowSize(demo.window, &demo.clientWidth, &demo.clientHeight);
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
  std::error_code error;
  for (int copy = 2; std::filesystem::exists(name, error); ++copy) {
    name = base.string() + "-" + std::to_string(copy) + ".png";
  }
  return name;
}

void installControls(Demo& demo, Controls& controls) {
  glfwSetWindowUserPointer(demo.window, &controls);
  glfwSetKeyCallback(demo.window, onKey);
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
  if (pending.fullScreen) toggleFullScreen(demo, controls);
  if (pending.overlay) toggleOverlay(controls.overlay, demo);
  pending = PendingKeys{false, false, false, pending.screenshot, false};
  return followWindowSize(demo, controls);
}

void drawControlledFrame(Demo& demo, Controls& controls, const DemoOptions& options) {
  renderFrameWithOverlay(demo, controls.overlay, options);
}

void afterFrameDrawn(Demo& demo, Controls& controls) {
  if (!controls.pending.screenshot) return;
  controls.pending.screenshot = false;
  const std::string name = freeScreenshotName(controls.screenshotFolder, localTimestamp());
  const CapturedImage image = readWindowPixels(demo.framebufferWidth, demo.framebufferHeight);
  const std::string failure = writeCapturedPng(name, image);
  if (failure.empty()) {
    std::printf("Saved screenshot: %s\n", name.c_str());
    std::fflush(stdout);
  } else {
    std::fprintf(stderr, "room_demo: %s\n", failure.c_str());
  }
}

void afterFrameShown(Demo& demo) {
  if (demoClockPaused()) glfwSetCursorPos(demo.window, cursorAnchorX, cursorAnchorY);
}
