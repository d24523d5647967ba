// No EGL: on Windows, whose OpenGL makes no context without a window, headless is a hidden
// window (window_system.h), and this build makes no context of its own.
#include "headless_context.h"

bool headlessContextThroughEgl() { return false; }

std::string createHeadlessContext(HeadlessContext& /*context*/, bool /*debug*/) {
  return "this build makes its headless context through a hidden window";
}

void releaseHeadlessContext(HeadlessContext& context) { context = HeadlessContext{}; }

