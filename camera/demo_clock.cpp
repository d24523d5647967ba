// The frame's clock source.
#include "demo_clock.h"

#include <GLFW/glfw3.h>

namespace {

// Nothing here turns it false again, so a stopped clock stays stopped for the process.
bool clockFixed = false;
double fixedReading = 0.0;

}  // namespace

double demoClockNow() { return clockFixed ? fixedReading : glfwGetTime(); }

void setFixedDemoClock(double seconds) {
  clockFixed = true;
  fixedReading = seconds;
}
