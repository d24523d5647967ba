// The demo's window and its OpenGL context, through GLFW; or, headless through EGL, a context
// with no window at all. Opening and closing them, the frame's swap and events, the keys and
// the close request that end a run, the cursor the camera reads, full screen and the
// window's sizes. The rest of the demo holds the window as an opaque handle and asks here.
#pragma once

#include <string>

#include "headless_context.h"
#include "window_system.h"

struct GLFWwindow;

// The window a run asks for.
struct WindowRequest {
  WindowSystem system = WindowSystem::automatic;  // as chooseWindowSystem gave it
  bool hidden = false;    // a hidden window of width x height: headless where OpenGL needs one
  bool windowed = false;  // a decorated window of width x height; neither: full screen
  int width = 1280;
  int height = 720;
  int samples = 4;  // samples per pixel of the window's own framebuffer
};

// What was opened: the window (none when headless through EGL) or the EGL context, and the
// sizes: the window's in screen coordinates (the cursor's space), its framebuffer's in pixels.
struct OpenedWindow {
  GLFWwindow* window = nullptr;
  HeadlessContext headless;
  int clientWidth = 0;
  int clientHeight = 0;
  int framebufferWidth = 0;
  int framebufferHeight = 0;
};

// Starts GLFW for `request.system`, asks for a 4.5 core-profile debug context with
// `request.samples` samples, opens the window (full screen at 1920x1080 on the primary monitor
// unless windowed or hidden) and makes its context current. An empty string, or the failure
// line (with GLFW's reason, and what a plain context here offers); nothing is left open then.
std::string openWindow(const WindowRequest& request, OpenedWindow& opened);

// Makes a 4.5 core-profile debug context through EGL, with no window, current on this
// thread; its frames are `width` x `height`. An empty string, or the failure line.
std::string openHeadlessWindow(int width, int height, OpenedWindow& opened);

// Closes what openWindow or openHeadlessWindow opened (GLFW is terminated), and leaves
// `opened` empty. Also after a failed start-up past the window's opening.
void closeWindow(OpenedWindow& opened);

// Sets the swap interval of the current context's window: 1 waits for the display's refresh.
void setSwapInterval(bool waitForRefresh);

// Keys stay pressed until read (a tap between two polls is seen).
void keepKeyPresses(GLFWwindow* window);

// The camera's cursor: hidden and unbounded, starting at (x, y).
void holdCursorForCamera(GLFWwindow* window, double x, double y);

// The cursor shown and free, as the desktop's (for the settings panel).
void freeCursor(GLFWwindow* window);

// Puts the cursor at (x, y) in window coordinates.
void putCursorAt(GLFWwindow* window, double x, double y);

// Shows the frame drawn into the window's back buffer.
void swapWindow(GLFWwindow* window);

// Takes the window system's events (keys, the cursor, resizes, a close request).
void pollWindowEvents();

// Waits up to `seconds` for an event, then takes the events.
void waitForWindowEvents(double seconds);

// Whether Escape is pressed (tested first), or the window was asked to close.
bool escapeOrCloseRequested(GLFWwindow* window);

// The window library's timer, in seconds since it started.
double windowLibraryTime();

// The keys of the interactive demo beyond Escape and the arrows.
enum class DemoKey {
  none,
  overlay,
  pause,
  restart,
  screenshot,
  fullScreen,
  settingsPanel,
  shadowMapView,
  wireframeView
};

// Calls `pressed(key, user)` for each press of one of DemoKey's keys in the window, from
// the event poll: F1 (overlay), P (pause), R (restart), F12 (screenshot), F11 (full screen),
// F2 (the settings panel), F3 (the shadow-map view), F4 (wireframe).
void onDemoKeys(GLFWwindow* window, void (*pressed)(DemoKey key, void* user), void* user);

// The window's place and size while windowed, kept for its return from full screen.
struct WindowedPlace {
  int x = 100;
  int y = 100;
  int width = 1280;
  int height = 720;
};

// Switches between full screen (1920x1080 on the primary monitor) and a window at `place`;
// going full screen keeps the window's place and size in `place` first (its place only where
// the window system tells it: not Wayland).
void toggleFullScreen(GLFWwindow* window, WindowedPlace& place);

// Whether the window is full screen.
bool windowIsFullScreen(GLFWwindow* window);

// Whether the window is minimised.
bool windowMinimised(GLFWwindow* window);

// The window's framebuffer size in pixels (0 x 0 on Windows while it is minimised).
void windowFramebufferSize(GLFWwindow* window, int& width, int& height);

// The window's size in screen coordinates.
void windowSize(GLFWwindow* window, int& width, int& height);
