// capture [--draw-every-frame] OUT.png TIME [WIDTH HEIGHT]: runs the demo's start-up and
// frames headless up to tour time TIME (seconds) and saves that frame's window pixels as a
// PNG, shrunk to WIDTH x HEIGHT when given. Run it from the build directory, under a
// (virtual) display.
//
// The frames are stepped from 0 to TIME at 1/30 s, the GLFW clock set before each one, so
// the camera integrates its tour as in a 30 frames-per-second run. Only the last frame is
// drawn: the ones before it advance the clock, the camera and the particles as the frame
// loop does but draw nothing, which makes a late tour time cost seconds instead of minutes
// on a software driver. --draw-every-frame draws and swaps every frame instead (the same
// picture, slowly), to check that claim.
//
// The clock stands still while a frame runs: this program is linked with glfwGetTime and
// time wrapped (see tools/capture/CMakeLists.txt), so every reading the demo takes inside a
// frame is the set time, and the particles' seed is the same on every run: the same TIME
// gives the same picture.
#include <GL/glew.h>
#include <GLFW/glfw3.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

#include "demo.h"
#include "frame_capture.h"

namespace {

double captureTime = 0.0;

void setClock(double seconds) {
  captureTime = seconds;
  glfwSetTime(seconds);  // keeps GLFW's own clock in step for anything reading it unwrapped
}

constexpr double frameStep = 1.0 / 30.0;

int usage(const char* program) {
  std::fprintf(stderr, "usage: %s [--draw-every-frame] OUT.png TIME [WIDTH HEIGHT]\n", program);
  return 2;
}

}  // namespace

// Link-time wrappers (-Wl,--wrap=glfwGetTime,--wrap=time) for the demo's libraries.
extern "C" double __wrap_glfwGetTime(void) { return captureTime; }
extern "C" std::time_t __wrap_time(std::time_t* result) {
  if (result != nullptr) *result = 0;
  return 0;
}
#if defined(_WIN32)
// MinGW's time() is an inline call of the C library's _time64 through its import pointer,
// __imp__time64; the link wraps that pointer (-Wl,--wrap=__imp__time64) to point here.
extern "C" {
std::time_t (*__wrap___imp__time64)(std::time_t*) = __wrap_time;
}
#endif

int main(int argc, char** argv) {
  const char* program = argv[0];
  const bool drawEveryFrame = argc > 1 && std::strcmp(argv[1], "--draw-every-frame") == 0;
  if (drawEveryFrame) {
    --argc;
    ++argv;
  }
  if (argc != 3 && argc != 5) return usage(program);
  const std::string output = argv[1];
  char* end = nullptr;
  const double tourTime = std::strtod(argv[2], &end);
  if (*end != '\0' || !(tourTime >= 0.0)) return usage(program);
  int width = 0, height = 0;
  if (argc == 5) {
    width = std::atoi(argv[3]);
    height = std::atoi(argv[4]);
    if (width <= 0 || height <= 0) return usage(program);
  }

  Demo demo;
  setClock(0.0);
  if (!startDemo(demo)) return 1;
  const long steps = std::lround(std::floor(tourTime / frameStep + 1e-9));
  for (long k = 0; k < steps; ++k) {
    setClock(static_cast<double>(k) * frameStep);
    if (drawEveryFrame) {
      renderFrame(demo);
      finishFrame(demo);
    } else {
      advanceFrameWithoutDrawing(demo);
    }
  }
  setClock(tourTime);
  renderFrame(demo);
  int framebufferWidth = 0, framebufferHeight = 0;
  glfwGetFramebufferSize(demo.window, &framebufferWidth, &framebufferHeight);
  CapturedImage image = readWindowPixels(framebufferWidth, framebufferHeight);
  finishFrame(demo);
  shutdownDemo(demo);

  if (argc == 5) image = downscaleImage(image, width, height);
  if (!writeCapturedPng(output, image)) {
    std::fprintf(stderr, "could not write %s\n", output.c_str());
    return 1;
  }
  std::printf("%s: %d x %d, tour time %.3f s after %ld frames\n", output.c_str(), image.width,
              image.height, tourTime, steps + 1);
  return 0;
}
