// X11, Wayland or Windows under the window, and loading GL through GLEW on each.
#include "window_system.h"

#include <GLFW/glfw3.h>

#include <cstdlib>
#include <string>

namespace {

// GLFW 3.4 chooses among several window systems at run time; 3.3 was built for one.
#if GLFW_VERSION_MAJOR > 3 || (GLFW_VERSION_MAJOR == 3 && GLFW_VERSION_MINOR >= 4)
#define ROOM_DEMO_GLFW_PLATFORMS 1
#else
// The headers of GLFW 3.3 have neither the GLFW_PLATFORM names nor glfwPlatformSupported, so code
// using them must be compiled out, not just skipped at run time.
#define ROOM_DEMO_GLFW_PLATFORMS 0
#endif

#if ROOM_DEMO_GLFW_PLATFORMS
// Everything except wayland maps to X11, automatic and headless included, so a caller that must
// tell those apart has to sort them out first, as windowSystemUnavailable does.
int glfwPlatformOf(WindowSystem system) {
  return system == WindowSystem::wayland ? GLFW_PLATFORM_WAYLAND : GLFW_PLATFORM_X11;
}
#endif

// How the headless context was made; empty while the demo is not headless.
std::string headlessHow;

// The one window system a GLFW 3.3 build draws through.
const char* builtInWindowSystem() {
#if defined(_WIN32)
  return "windows";
#elif defined(__APPLE__)
  return "macos";
#else
  return "x11";
#endif
}

// The core versions whose entry points GLEW loads, each flag true only when the context
// offers that version and every one of its entry points was found.
struct CoreVersion {
  const char* name;
  GLboolean loaded;
};

}  // namespace

std::string glfwVersionText() {
  return "GLFW " + std::to_string(GLFW_VERSION_MAJOR) + "." + std::to_string(GLFW_VERSION_MINOR) +
         "." + std::to_string(GLFW_VERSION_REVISION);
}

std::string glText(GLenum name) {
  const GLubyte* text = glGetString(name);
  // glGetString gives null on an error, and building a std::string from null is undefined, hence
  // the "?".
  return text != nullptr ? reinterpret_cast<const char*>(text) : "?";
}

const char* windowSystemWord(WindowSystem system) {
  switch (system) {
    case WindowSystem::x11:
      return "x11";
    case WindowSystem::wayland:
      return "wayland";
    case WindowSystem::headless:
      return "headless";
    default:
      return "automatic";
  }
}

WindowSystemAbilities windowSystemAbilities(WindowSystem system) {
  // The values follow the order of the fields, input then swap. The empty braces below keep the
  // defaults, both true.
  if (system == WindowSystem::headless) return {false, false};
  return {};
}

bool displayServerGiven() {
#if defined(_WIN32)
  return true;
#else
  const auto given = [](const char* name) {
    const char* value = std::getenv(name);
    // A variable that is set but empty counts as not given.
    return value != nullptr && value[0] != '\0';
  };
  return given("DISPLAY") || given("WAYLAND_DISPLAY");
#endif
}

// An explicit choice wins even with no display server. With neither variable set on Linux, a
// benchmark left on automatic becomes headless, while an interactive run stays automatic and is
// left to GLFW, since headless has no input.
WindowSystem chooseWindowSystem(WindowSystem asked, bool drawsWithoutInput) {
  if (asked != WindowSystem::automatic) return asked;
  return drawsWithoutInput && !displayServerGiven() ? WindowSystem::headless
                                                    : WindowSystem::automatic;
}

std::string windowSystemUnavailable(WindowSystem system) {
  // Headless needs only a driver: whether it offers a context is known when one is asked for.
  if (system == WindowSystem::automatic || system == WindowSystem::headless) return {};
  const std::string option = std::string("--window-system ") + windowSystemWord(system);
#if ROOM_DEMO_GLFW_PLATFORMS
  // GLFW allows this query before glfwInit, so an unusable option can be refused before anything
  // is started.
  if (glfwPlatformSupported(glfwPlatformOf(system))) return {};
  return option + ": this demo's " + glfwVersionText() + " was built without it";
#else
  // With one built-in window system, wayland always falls through to the message, and x11 passes
  // only where the build draws through X11, so not on Windows or macOS.
  if (system == WindowSystem::x11 && std::string(builtInWindowSystem()) == "x11") return {};
  return option + ": this demo was built with " + glfwVersionText() +
         ", which draws through " + builtInWindowSystem() +
         " only (GLFW 3.4 chooses between X11 and Wayland; under a Wayland desktop this build "
         "runs through XWayland)";
#endif
}

std::string windowSystemsOffered() {
#if ROOM_DEMO_GLFW_PLATFORMS
  std::string offered;
  for (WindowSystem system : {WindowSystem::x11, WindowSystem::wayland}) {
    if (!glfwPlatformSupported(glfwPlatformOf(system))) continue;
    offered += (offered.empty() ? "" : ", ") + std::string(windowSystemWord(system));
  }
  // A GLFW built for neither X11 nor Wayland, as is usual on Windows, leaves the list empty, and
  // the platform's own name stands in.
  if (offered.empty()) offered = builtInWindowSystem();
  return offered + " (" + glfwVersionText() + "), and headless";
#else
  return std::string(builtInWindowSystem()) + " (" + glfwVersionText() + "), and headless";
#endif
}

std::string windowSystemHere() {
#if defined(_WIN32) || defined(__APPLE__)
  return builtInWindowSystem();
#else
  // Past this test at least one of the two variables is set and not empty, and the tests below
  // rely on that.
  if (!displayServerGiven()) {
    return "headless (neither DISPLAY nor WAYLAND_DISPLAY is set)";
  }
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
#if ROOM_DEMO_GLFW_PLATFORMS
  // GLFW 3.4 prefers Wayland in a Wayland session.
  if (wayland != nullptr && wayland[0] != '\0' && glfwPlatformSupported(GLFW_PLATFORM_WAYLAND)) {
    return "wayland (WAYLAND_DISPLAY is set)";
  }
#endif
  const char* display = std::getenv("DISPLAY");
  // Reached without DISPLAY only when WAYLAND_DISPLAY is set but this build cannot draw through
  // Wayland, so no window system is left to use.
  if (display == nullptr || display[0] == '\0') {
    return "none (this build draws through X11, and DISPLAY is not set)";
  }
  return wayland != nullptr && wayland[0] != '\0' ? "x11 (DISPLAY is set, through XWayland)"
                                                  : "x11 (DISPLAY is set)";
#endif
}

void requestWindowSystem(WindowSystem system) {
#if ROOM_DEMO_GLFW_PLATFORMS
  // GLFW reads this hint during glfwInit, so openWindow calls this function first; a later call
  // would not move a library already started.
  if (system != WindowSystem::automatic) glfwInitHint(GLFW_PLATFORM, glfwPlatformOf(system));
#else
  (void)system;
#endif
}

// The windowSystem queries below share this text. openWindow sets it for a hidden window and
// openHeadlessWindow for an EGL context, and closeWindow clears it; left set, it would make a
// later visible window report itself as headless.
void noteHeadlessInUse(const std::string& how) { headlessHow = how; }

std::string windowSystemDescription() {
  if (headlessHow.empty()) return windowSystemInUse();
  return "headless (" + headlessHow + ")";
}

const char* windowSystemInUse() {
  // This has to come before GLFW is asked: a hidden window still has a real platform underneath,
  // and openHeadlessWindow does not start GLFW at all.
  if (!headlessHow.empty()) return "headless";
#if ROOM_DEMO_GLFW_PLATFORMS
  switch (glfwGetPlatform()) {
    case GLFW_PLATFORM_X11:
      return "x11";
    case GLFW_PLATFORM_WAYLAND:
      return "wayland";
    case GLFW_PLATFORM_WIN32:
      return "windows";
    case GLFW_PLATFORM_COCOA:
      return "macos";
    default:
      return "none";
  }
#else
  return builtInWindowSystem();
#endif
}

// The std::string makes this a comparison of text; two const char pointers would compare
// addresses. toggleFullScreen relies on the answer before it asks for a position.
bool windowPositionKnown() { return std::string(windowSystemInUse()) != "wayland"; }

std::string glewFailureText(GLenum status) {
  switch (status) {
    case GLEW_ERROR_NO_GL_VERSION:
      return "the context gives no OpenGL version";
    case GLEW_ERROR_GL_VERSION_10_ONLY:
      return "the context offers OpenGL 1.0 only";
    case GLEW_ERROR_GLX_VERSION_11_ONLY:
      return "the X server offers GLX 1.1 only";
    case GLEW_ERROR_NO_GLX_DISPLAY:
      return "this GLEW loads through GLX and found no GLX display";
    default:
      return "GLEW error " + std::to_string(status) + ": " +
             reinterpret_cast<const char*>(glewGetErrorString(status));
  }
}

std::string loadGlEntryPoints() {
  // Must be set before glewInit, which reads it: GLEW then looks up entry points even where the
  // driver's extension string does not announce them.
  glewExperimental = GL_TRUE;
  const GLenum status = glewInit();
  // GLEW loads the GL entry points first, then those of GLX, which an EGL context, on Wayland
  // or headless, does not have.
  const bool glxMissingOnly = status == GLEW_ERROR_NO_GLX_DISPLAY &&
                              std::string(windowSystemInUse()) != "x11";
  // A missing GLX display is let through only when the window system in use is not x11; under x11
  // it is a real failure. Any other status but GLEW_OK ends here.
  if (status != GLEW_OK && !glxMissingOnly) return glewFailureText(status);

  // The GLEW_VERSION names read flags that glewInit fills in, so this table cannot be built any
  // earlier.
  const CoreVersion versions[] = {
      {"1.2", GLEW_VERSION_1_2}, {"1.3", GLEW_VERSION_1_3}, {"1.4", GLEW_VERSION_1_4},
      {"1.5", GLEW_VERSION_1_5}, {"2.0", GLEW_VERSION_2_0}, {"2.1", GLEW_VERSION_2_1},
      {"3.0", GLEW_VERSION_3_0}, {"3.1", GLEW_VERSION_3_1}, {"3.2", GLEW_VERSION_3_2},
      {"3.3", GLEW_VERSION_3_3}, {"4.0", GLEW_VERSION_4_0}, {"4.1", GLEW_VERSION_4_1},
      {"4.2", GLEW_VERSION_4_2}, {"4.3", GLEW_VERSION_4_3}, {"4.4", GLEW_VERSION_4_4},
      {"4.5", GLEW_VERSION_4_5},
  };
  for (const CoreVersion& version : versions) {
    // The table runs from oldest to newest, so the message names the lowest version that is
    // missing. A 4.3 context passes the entries up to "4.3" and stops at "4.4", and the line then
    // quotes the context's own version string beside it.
    if (version.loaded) continue;
    const GLubyte* offered = glGetString(GL_VERSION);
    return std::string("the context offers OpenGL ") +
           (offered != nullptr ? reinterpret_cast<const char*>(offered) : "of no version") +
           " without the entry points of OpenGL " + version.name +
           "; the demo needs OpenGL 4.5 core";
  }
  return {};
}
