// Entry point: start-up, the frame loop until Escape or a close request, shutdown.
#include "demo.h"

int main() {
  Demo demo;
  if (!startDemo(demo)) return -1;

  do {
    renderFrame(demo);
  } while (!finishFrame(demo));

  shutdownDemo(demo);
  return 0;
}
