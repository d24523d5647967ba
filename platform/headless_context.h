// An OpenGL 4.5 core context with no display server at all, through EGL: Mesa's surfaceless
// platform, or else an EGL device (a GPU, or a driver's software device). It has no default
// framebuffer: everything is drawn into framebuffer objects of the demo's own. Linux only;
// on Windows, whose OpenGL makes no context without a window, headless is a hidden window.
#pragma once

#include <string>

struct HeadlessContext {
  void* display = nullptr;  // EGLDisplay
  void* context = nullptr;  // EGLContext
  std::string platform;     // how it was reached, e.g. "EGL 1.5, Mesa's surfaceless platform"
};

// Whether this build makes headless contexts through EGL (Linux); false where headless is a
// hidden window.
bool headlessContextThroughEgl();

// Makes a 4.5 core-profile context (a debug context when `debug`) and makes it current on the
// calling thread with no surface. Tries the surfaceless platform, then each EGL device in
// turn. Returns an empty string, or why no context could be made, in one line naming what
// each way answered; `context` is then left empty.
std::string createHeadlessContext(HeadlessContext& context, bool debug);

// Releases the context and the display it was made on; a second call does nothing.
void releaseHeadlessContext(HeadlessContext& context);
