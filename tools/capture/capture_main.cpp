// capture OUT.png TIME [WIDTH HEIGHT]: runs the demo's start-up and frames headless up to
// tour time TIME (seconds) and saves that frame's window pixels as a PNG, shrunk to
// WIDTH x HEIGHT when given. Run it from the build directory, under a (virtual) display.
//
// The frames are stepped from 0 to TIME at 1/30 s, the GLFW clock set before each one, so
// the camera integrates its tour as in a 30 frames-per-second run. The clock stands still
// while a frame renders: this program is linked with glfwGetTime and time wrapped (see
// tools/capture/CMakeLists.txt), so every reading the demo takes inside a frame is the
// set time, and the particles' seed is the same on every run: the same TIME gives the
// same picture.
#include <GL/glew.h>
#include <GLFW/glfw3.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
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
  std::fprintf(stderr, "usage: %s OUT.png TIME [WIDTH HEIGHT]\n", program);
  return 2;
}

}  // namespace

// Link-time wrappers (-Wl,--wrap=glfwGetTime,--wrap=time) for the demo's libraries.
extern "C" double __wrap_glfwGetTime(void) { return captureTime; }
extern "C" std::time_t __wrap_time(std::time_t* result) {
  if (result != nullptr) *result = 0;
  return 0;
}

int main(int argc, char** argv) {
  if (argc != 3 && argc != 5) return usage(argv[0]);
  const std::string output = argv[1];
  char* end = nullptr;
  const double tourTime = std::strtod(argv[2], &end);
  if (*end != '\0' || !(tourTime >= 0.0)) return usage(argv[0]);
  int width = 0, height = 0;
  if (argc == 5) {
    width = std::atoi(argv[3]);
    height = std::atoi(argv[4]);
    if (width <= 0 || height <= 0) return usage(argv[0]);
  }

  Demo demo;
  setClock(0.0);
  if (!startDemo(demo)) return 1;
  const long steps = std::lround(std::floor(tourTime / frameStep + 1e-9));
  for (long k = 0; k < steps; ++k) {
    setClock(static_cast<double>(k) * frameStep);
    renderFrame(demo);
    finishFrame(demo);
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
