// The window and its context through GLFW, or EGL's context with no window.
#include "window.h"

#include <GL/glew.h>  // before GLFW: it must come before any other GL header
#include <GLFW/glfw3.h>

namespace {

// The window library's description of its latest error. Kept from its error callback: GLFW
// 3.4 clears its own record when its initialisation fails, before glfwGetError could read it.
std::string latestGlfwError;

void recordGlfwError(int /*code*/, const char* description) {
  latestGlfwError = description != nullptr ? description : "";
}

// What failed, then the window library's own description of why, when it gave one.
std::string glfwFailure(const char* what) {
  return latestGlfwError.empty() ? std::string(what) : std::string(what) + ": " + latestGlfwError;
}

// The line for a window library that cannot start: with no display server given, the runs
// that need none are named.
std::string glfwInitFailure() {
  std::string line = glfwFailure("Failed to initialize GLFW");
  if (!displayServerGiven()) {
    line += "; with no display, --video FILE and --benchmark draw headless";
  }
  return line;
}

// What the system's OpenGL offers when the demo's context cannot be made: the version and
// renderer of a plain context (no version, profile or samples asked for), or a note that not
// even that can be made. Leaves no window or current context behind.
std::string offeredOpenGl() {
  glfwDefaultWindowHints();
  glfwWindowHint(GLFW_VISIBLE, GLFW_FALSE);
  GLFWwindow* const probe = glfwCreateWindow(64, 64, "OpenGL probe", nullptr, nullptr);
  if (probe == nullptr) return "no OpenGL context can be made here at all";
  glfwMakeContextCurrent(probe);
  const std::string offered =
      "a plain context here is OpenGL " + glText(GL_VERSION) + " on " + glText(GL_RENDERER);
  glfwMakeContextCurrent(nullptr);
  glfwDestroyWindow(probe);
  return offered;
}

// The full-screen mode F11 switches to, as the demo starts without --windowed.
constexpr int fullScreenWidth = 1920;
constexpr int fullScreenHeight = 1080;

// The callback and its user of onDemoKeys, for the window's key callback.
struct KeyListener {
  void (*pressed)(DemoKey key, void* user) = nullptr;
  void* user = nullptr;
};
KeyListener keyListener;

void onKey(GLFWwindow* /*window*/, int key, int /*scancode*/, int action, int /*mods*/) {
  if (action != GLFW_PRESS || keyListener.pressed == nullptr) return;
  const DemoKey demoKey = key == GLFW_KEY_F1    ? DemoKey::overlay
                          : key == GLFW_KEY_F2  ? DemoKey::settingsPanel
                          : key == GLFW_KEY_F3  ? DemoKey::shadowMapView
                          : key == GLFW_KEY_F4  ? DemoKey::wireframeView
                          : key == GLFW_KEY_P   ? DemoKey::pause
                          : key == GLFW_KEY_R   ? DemoKey::restart
                          : key == GLFW_KEY_F12 ? DemoKey::screenshot
                          : key == GLFW_KEY_F11 ? DemoKey::fullScreen
                                                : DemoKey::none;
  if (demoKey != DemoKey::none) keyListener.pressed(demoKey, keyListener.user);
}

}  // namespace

std::string openWindow(const WindowRequest& request, OpenedWindow& opened) {
  glfwSetErrorCallback(recordGlfwError);
  requestWindowSystem(request.system);
  if (!glfwInit()) return glfwInitFailure();
  glfwWindowHint(GLFW_SAMPLES, request.samples);
  glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 4);
  glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 5);
  glfwWindowHint(GLFW_OPENGL_PROFILE, GLFW_OPENGL_CORE_PROFILE);
  glfwWindowHint(GLFW_OPENGL_DEBUG_CONTEXT, GLFW_TRUE);
  GLFWwindow* window = nullptr;
  if (request.hidden) {
    glfwWindowHint(GLFW_VISIBLE, GLFW_FALSE);
    window = glfwCreateWindow(request.width, request.height, "Project", nullptr, nullptr);
  } else if (request.windowed) {
    // The window may be resized: the frame follows its framebuffer's size (keys.h).
    window = glfwCreateWindow(request.width, request.height, "Project", nullptr, nullptr);
  } else {
    window = glfwCreateWindow(1920, 1080, "Project", glfwGetPrimaryMonitor(), nullptr);
  }
  if (window == nullptr) {
    const std::string reason = latestGlfwError;
    const std::string line =
        "Failed to open GLFW window: the demo needs an OpenGL 4.5 core-profile context" +
        (reason.empty() ? std::string() : "; GLFW says: " + reason) + "; " + offeredOpenGl();
    glfwTerminate();
    return line;
  }
  if (request.hidden) noteHeadlessInUse("a hidden window");
  opened.window = window;
  glfwMakeContextCurrent(window);
  glfwGetWindowSize(window, &opened.clientWidth, &opened.clientHeight);
  glfwGetFramebufferSize(window, &opened.framebufferWidth, &opened.framebufferHeight);
  return {};
}

std::string openHeadlessWindow(int width, int height, OpenedWindow& opened) {
  const std::string why = createHeadlessContext(opened.headless, true);
  if (!why.empty()) return "Failed to create a headless OpenGL 4.5 context through EGL: " + why;
  noteHeadlessInUse(opened.headless.platform);
  opened.clientWidth = width;
  opened.clientHeight = height;
  return {};
}

void closeWindow(OpenedWindow& opened) {
  if (opened.headless.context != nullptr) {
    releaseHeadlessContext(opened.headless);
  } else {
    glfwTerminate();
  }
  noteHeadlessInUse("");
  opened = OpenedWindow{};
}

void setSwapInterval(bool waitForRefresh) { glfwSwapInterval(waitForRefresh ? 1 : 0); }

void keepKeyPresses(GLFWwindow* window) {
  glfwSetInputMode(window, GLFW_STICKY_KEYS, GLFW_TRUE);
}

void holdCursorForCamera(GLFWwindow* window, double x, double y) {
  glfwSetInputMode(window, GLFW_CURSOR, GLFW_CURSOR_DISABLED);
  glfwPollEvents();
  glfwSetCursorPos(window, x, y);
}

void freeCursor(GLFWwindow* window) { glfwSetInputMode(window, GLFW_CURSOR, GLFW_CURSOR_NORMAL); }

void putCursorAt(GLFWwindow* window, double x, double y) { glfwSetCursorPos(window, x, y); }

void swapWindow(GLFWwindow* window) { glfwSwapBuffers(window); }

void pollWindowEvents() { glfwPollEvents(); }

void waitForWindowEvents(double seconds) { glfwWaitEventsTimeout(seconds); }

bool escapeOrCloseRequested(GLFWwindow* window) {
  // Escape is tested first; sticky keys keep a tap between two polls.
  if (glfwGetKey(window, GLFW_KEY_ESCAPE) == GLFW_PRESS) return true;
  return glfwWindowShouldClose(window) != 0;
}

double windowLibraryTime() { return glfwGetTime(); }

void onDemoKeys(GLFWwindow* window, void (*pressed)(DemoKey key, void* user), void* user) {
  keyListener = KeyListener{pressed, user};
  glfwSetKeyCallback(window, onKey);
}

void toggleFullScreen(GLFWwindow* window, WindowedPlace& place) {
  if (glfwGetWindowMonitor(window) != nullptr) {
    glfwSetWindowMonitor(window, nullptr, place.x, place.y, place.width, place.height, 0);
    return;
  }
  // Wayland does not tell a window where it is (nor lets it choose): the place is left to
  // the compositor there.
  if (windowPositionKnown()) glfwGetWindowPos(window, &place.x, &place.y);
  glfwGetWindowSize(window, &place.width, &place.height);
  glfwSetWindowMonitor(window, glfwGetPrimaryMonitor(), 0, 0, fullScreenWidth, fullScreenHeight,
                       GLFW_DONT_CARE);
}

bool windowIsFullScreen(GLFWwindow* window) { return glfwGetWindowMonitor(window) != nullptr; }

bool windowMinimised(GLFWwindow* window) {
  return glfwGetWindowAttrib(window, GLFW_ICONIFIED) != 0;
}

void windowFramebufferSize(GLFWwindow* window, int& width, int& height) {
  glfwGetFramebufferSize(window, &width, &height);
}

void windowSize(GLFWwindow* window, int& width, int& height) {
  glfwGetWindowSize(window, &width, &height);
}
