// Frame step and frame-time report arithmetic, kept free of GL and GLFW.
#include "report_clock.h"

void startReportClock(ReportClock& clock, double now) {
  clock.lastFrameTime = now;
  clock.reportStartTime = now;
  clock.frameCount = 0;
}

float tickReportClock(ReportClock& clock, double now, std::FILE* report) {
  const float frameDelta = static_cast<float>(now - clock.lastFrameTime);
  clock.lastFrameTime = now;
  clock.frameCount += 1;
  const double elapsed = now - clock.reportStartTime;
  if (elapsed >= 2.0) {
    // A gap of seconds (a stall): one report of the average over it, not one per second
    // missed, and the next window starts at this reading.
    if (report != nullptr) {
      std::fprintf(report, "%f ms/frame\n",
                   1000.0 * elapsed / static_cast<double>(clock.frameCount));
      std::fflush(report);
    }
    clock.frameCount = 0;
    clock.reportStartTime = now;
  } else if (elapsed >= 1.0) {
    if (report != nullptr) {
      std::fprintf(report, "%f ms/frame\n", 1000.0 / static_cast<double>(clock.frameCount));
      std::fflush(report);  // a piped log shows each report as it happens
    }
    clock.frameCount = 0;
    clock.reportStartTime += 1.0;
  }
  return frameDelta;
}
