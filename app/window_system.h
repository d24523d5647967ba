// The window system under the demo's window: X11 or Wayland on Linux (GLFW 3.4 offers both
// and picks Wayland in a Wayland session; GLFW 3.3 draws through X11 only, under Wayland by
// way of XWayland), Windows' own on Windows. What differs between them reaches the demo
// through here: how the GL entry points load, and what a window can be asked.
#pragma once

#include <GL/glew.h>

#include <string>

// The --window-system choice.
enum class WindowSystem { automatic, x11, wayland };

// "x11" or "wayland" (the option's words), or "automatic".
const char* windowSystemWord(WindowSystem system);

// Why this build cannot use `system` (one line), or an empty string when it can. Known from
// the GLFW the demo was built with, before any window exists.
std::string windowSystemUnavailable(WindowSystem system);

// The window systems this build can open its window on, for --help, e.g. "x11, wayland
// (GLFW 3.4.0)".
std::string windowSystemsOffered();

// Asks GLFW for `system` before glfwInit; makes no call for automatic.
void requestWindowSystem(WindowSystem system);

// The window system GLFW is using, after glfwInit: "x11", "wayland", "windows", "macos".
const char* windowSystemInUse();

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
