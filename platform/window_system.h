// The window system under the demo's window: X11 or Wayland on Linux (GLFW 3.4 offers both
// and picks Wayland in a Wayland session; GLFW 3.3 draws through X11 only, under Wayland by
// way of XWayland), Windows' own on Windows; or none at all, headless, where the frames are
// drawn off-screen into a context of EGL's (on Windows, whose OpenGL has no context without a
// window, of a hidden window's). What differs between them reaches the demo through here: how
// the GL entry points load, what a window can be asked, and what the demo has (input, a swap).
#pragma once

#include <GL/glew.h>

#include <string>

// "GLFW 3.3.8": the version of the window library's headers the demo was compiled with.
std::string glfwVersionText();

// The current context's string `name` (GL_RENDERER, GL_VERSION), or "?" when it gives none.
std::string glText(GLenum name);

// The --window-system choice.
enum class WindowSystem { automatic, x11, wayland, headless };

// "x11", "wayland" or "headless" (the option's words), or "automatic".
const char* windowSystemWord(WindowSystem system);

// What a window system gives the demo's frames.
struct WindowSystemAbilities {
  bool input = true;  // keys and a cursor: the interactive mode, Escape, free look
  bool swap = true;   // a visible window whose buffers are swapped
};

// The abilities of `system` once chosen (not automatic): headless has neither.
WindowSystemAbilities windowSystemAbilities(WindowSystem system);

// Whether this process was given a display server to draw on: DISPLAY or WAYLAND_DISPLAY set
// on Linux; always on Windows, whose desktop needs no variable.
bool displayServerGiven();

// The window system a run uses: `asked` unless automatic; automatic becomes headless for a
// run that needs no input (`drawsWithoutInput`: a benchmark or a video) when no display server
// is given, and otherwise stays automatic (GLFW's choice).
WindowSystem chooseWindowSystem(WindowSystem asked, bool drawsWithoutInput);

// Why this build cannot use `system` (one line), or an empty string when it can. Known from
// the GLFW the demo was built with, before any window exists.
std::string windowSystemUnavailable(WindowSystem system);

// The window systems this build can open its window on, for --help, e.g. "x11, wayland
// (GLFW 3.4.0)".
std::string windowSystemsOffered();

// The window system a run started here would use, for --help: as the window library
// would choose it from the environment, e.g. "x11 (DISPLAY is set)", or "headless (...)"
// (for the benchmark and the video) when no display server is given.
std::string windowSystemHere();

// Asks GLFW for `system` before glfwInit; makes no call for automatic.
void requestWindowSystem(WindowSystem system);

// Records that the demo runs headless, through `how` (e.g. "EGL, Mesa's surfaceless
// platform"); from then on windowSystemInUse says "headless". An empty `how` ends it.
void noteHeadlessInUse(const std::string& how);

// The window system in use, after glfwInit or the headless context: "x11", "wayland",
// "windows", "macos" or "headless".
const char* windowSystemInUse();

// windowSystemInUse, with how headless reaches its context: "headless (EGL, Mesa's
// surfaceless platform)".
std::string windowSystemDescription();

// Whether the window system tells a window where it is: Wayland does not.
bool windowPositionKnown();

// Loads the GL entry points with GLEW for the current context and checks them. Returns an
// empty string when the context offers OpenGL 4.5 with every entry point up to it loaded,
// otherwise why not, in one line. GLEW built for GLX reports that it found no GLX display
// when the window is a Wayland one; that is accepted there, since the GL entry points have
// loaded before GLEW looks for GLX, and then the version and the entry points decide.
std::string loadGlEntryPoints();

// The line for a glewInit status `status` that is not GLEW_OK (GLEW's own text says
// "Unknown error" for some).
std::string glewFailureText(GLenum status);
